// The processor time and heap the game thread spends on each downloaded document, measured as
// the work goes: the time between switches from one document's elements to another's (or to
// none) is its document's, and so is the heap's growth while it works, within the window of its
// load or of one frame. Past its share (DocumentBudget) a document is refused whole, with one
// line in the interface's log. The loops a value lengthens ask it whether to go on
// (workGoesOn), so that neither a document's slow element nor a quit waits for the element to
// end. Reads the clock only where the work changes hands and every few thousand steps. Game
// thread only.
#pragma once

#include "core/workShare.h"

#include <cstdint>
#include <memory>

class DocumentBudget;
class Zoom;

class DocumentMeter : public WorkShare {
public:
    explicit DocumentMeter(Zoom& zoom) : zoom(zoom) {}

    // A window begins: a document's load, or a frame.
    void BeginWindow(bool load);
    // The work from now is that of the document's elements; a document read with its scripts,
    // or none, is not metered.
    void Switch(DocumentBudget* document);
    // The work in progress ended: what ran since the last switch is its document's.
    void Pause() { Switch(nullptr); }
    // False when a quit was asked during the work or the document at work spent its share.
    bool GoesOn() override;

    // Work that an account of its own bounds by steps that do not depend on the machine (the
    // making of a picture) is left out of its document's time while the scope lasts: the time
    // of a busy machine would refuse what the steps allow.
    class Aside {
    public:
        explicit Aside(DocumentMeter& meter);
        ~Aside() { meter.Switch(was.get()); }
        Aside(const Aside&) = delete;
        Aside& operator=(const Aside&) = delete;

    private:
        DocumentMeter& meter;
        std::shared_ptr<DocumentBudget> was;
    };

private:
    // Charges the document at work with the time since the last reading.
    void Charge();

    Zoom& zoom;
    std::shared_ptr<DocumentBudget> current;
    uint64_t since = 0;
    uint64_t window = 0;
    bool loading = false;
};
