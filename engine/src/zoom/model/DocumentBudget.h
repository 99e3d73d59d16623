// Everything one interface document may make the game keep, draw and write, counted in one
// place. A document is a download: each of its elements is bounded on its own, but it can
// repeat elements, name one resource many ways and log without end, so its whole cost is
// bounded by accounts of the document rather than of its elements. Every account has the same
// shape: what is held against a limit, within a window (a generation of the picture caches, a
// frame, a minute) that begins it afresh, and a refusal said once. Past an account the element
// or resource shows its fallback.
//
// A document nested in another shares the outer one's budget, as do the copies of its
// elements. Game thread only.
#pragma once

#include "core/formats/xmlDoor.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

class DocumentBudget : public std::enable_shared_from_this<DocumentBudget> {
public:
    enum Account : int {
        // Steps of work making its pictures (pictureWork.h), while the picture caches keep them.
        PICTURES,
        // Units of geometry its elements keep: outline segments, fill and mesh triangles.
        GEOMETRY,
        // Screen pixels it paints in one frame, and a share of a screen for each element drawn.
        PAINT,
        // Lines it writes to the interface's log in one minute.
        LOG_LINES,
        ACCOUNT_COUNT
    };

    // What the text of a document may hold, counted before a tree is built from it: one that
    // holds more is refused whole. The largest shipped document holds 322 elements (241 of
    // them objects) in 36 kB; these are some fourteen and seven times that. A tree of 4,608
    // elements is built in milliseconds, and 256 KiB of text, were it all one text's letters,
    // is laid out in less than a second and a quarter of a gigabyte.
    static constexpr uint64_t kElements = xmlReaderLimits(XmlReader::INTERFACE).elements;
    static constexpr uint64_t kBytes = xmlReaderLimits(XmlReader::INTERFACE).bytes;
    // About a second of one core: two SVG pictures at the drawing allowance of one, or 8
    // million pixels of any kind. A larger screen draws the same pictures with more pixels,
    // so the allowance grows to kPictureScreens screens of pixels.
    static constexpr uint64_t kPictureSteps = uint64_t(1) << 28;
    static constexpr double kPictureScreens = 6;
    // A shipped layout keeps a few hundred units; an outline at the finest steps of one
    // element (1,024 segments, its copy and its triangles) takes a few thousand.
    static constexpr uint64_t kGeometryUnits = uint64_t(1) << 16;
    // A border is drawn as six triangles a segment of its outline, each frame.
    static constexpr uint64_t kBorderUnits = 6;
    // A shipped screen paints its area about twice (a backdrop, panels, their texts), while a
    // software rasteriser takes some milliseconds a screen: a frame stays short however much
    // a document holds. A download fills a part of the screen (the bulletin's page) and paints
    // less. Each element drawn takes a share of a screen besides its pixels, the work of
    // drawing it at all, so at most 256 elements a screen's worth are drawn a frame.
    static constexpr double kPaintScreens = 4;
    static constexpr double kDownloadPaintScreens = 2;
    static constexpr double kPaintPerElement = 1.0 / 256;
    // A shipped document logs a few lines when it loads.
    static constexpr uint64_t kLogLinesPerMinute = 100;
    // The game thread's processor time and the heap a download's work may take, its load's and
    // then its frames', whatever its values make that work: the bounds above count what a
    // document declares, these what it costs, where the product of two allowed values or work
    // repeated every frame would escape them. The shipped bulletin, read the same way, loads in
    // a few milliseconds and draws a frame in one to five; a document at its bounds (its fonts'
    // glyphs, its elements) loads in some tenths of a second, twice that on a busy machine, its
    // pictures' making aside (their own account bounds it, DocumentMeter::Aside). Each frame adds
    // its share to what the document may spend, up to a reserve that takes a slow frame now and
    // then (a first drawing, a busy machine); a document that spends more than its share frame
    // after frame empties the reserve, so that forty frames cost at most four tenths of a second.
    static constexpr uint64_t kLoadNanoseconds = 1'000'000'000;
    static constexpr uint64_t kFrameNanoseconds = 7'500'000;
    static constexpr uint64_t kFrameReserveNanoseconds = 100'000'000;
    static constexpr uint64_t kLoadHeapBytes = uint64_t(256) << 20;
    static constexpr uint64_t kFrameHeapBytes = uint64_t(64) << 20;

    // What the account allows a document at the present screen size.
    static uint64_t Limit(Account account);
    // What it allows this document: a download paints less.
    uint64_t Allowance(Account account) const;
    double PaintScreens() const { return download ? kDownloadPaintScreens : kPaintScreens; }
    // The document is a download (read without its scripts).
    void SetDownload(bool on) { download = on; }

    // Begins the account afresh when `window` is not the one it counts in; returns what was
    // refused in the window it ends (0 when it goes on).
    uint64_t Follow(Account account, uint64_t window);
    uint64_t Held(Account account) const { return accounts[account].held; }
    uint64_t Left(Account account) const;
    // Takes all of `amount` or, past the limit, nothing: then the amount is counted as refused.
    bool Take(Account account, uint64_t amount);
    // Counts work already done, up to the limit.
    void Spend(Account account, uint64_t amount);
    void Give(Account account, uint64_t amount);
    // Holds nothing: what was counted so far is no longer.
    void Renew(Account account) { accounts[account].held = 0; }
    // True only the first time: a document says once that it reached an account, not once for
    // each of its elements past it.
    bool FirstRefusal(Account account);
    // Refuses the whole document, true the first time: one of its elements asked for memory
    // the system did not give. Its elements do no more work and show nothing, and the load
    // that read it fails.
    bool Refuse() { return !std::exchange(refused, true); }
    bool Refused() const { return refused; }
    bool Download() const { return download; }
    // The file the document was read from, for the lines that name it.
    void SetName(const std::string& file) { name = file; }
    const std::string& Name() const { return name; }

    // The document's work enters `window` (a load's or a frame's number, `load` saying which),
    // with the heap at `heapBytes`: a window it had not worked in begins its share afresh.
    void EnterWork(uint64_t window, bool load, uint64_t heapBytes);
    // Counts `nanoseconds` of the game thread's work in the present window, with the heap at
    // `heapBytes`; past the share the document is refused: true when this charge refused it, so
    // that the refusal is said once.
    bool ChargeWork(uint64_t nanoseconds, uint64_t heapBytes);
    // What its work took when its share was spent: the processor time or the heap, in its load or
    // a frame, for the line that says why it is refused.
    std::string ShareSpent() const;

private:
    struct Entry {
        uint64_t held = 0;
        uint64_t window = 0;
        uint64_t refused = 0;
        bool said = false;
    };
    struct Work {
        uint64_t window = UINT64_MAX;
        bool load = false;
        uint64_t nanoseconds = 0; // spent in the window
        uint64_t heapAtStart = 0;
        uint64_t heapGrowth = 0;
        // What the frames may still spend: the reserve, less what they spent past their shares.
        uint64_t frameCredit = kFrameReserveNanoseconds;
    };
    std::array<Entry, ACCOUNT_COUNT> accounts{};
    Work work;
    std::string name;
    bool refused = false;
    bool download = false;
};

// What one element keeps of one account of its document's budget, given back when it takes
// anew or goes. A copy belongs to the same document and holds nothing until it takes its own.
class BudgetClaim {
public:
    explicit BudgetClaim(DocumentBudget::Account account) : account(account) {}
    BudgetClaim(const BudgetClaim& other) : account(other.account), budget(other.budget) {}
    BudgetClaim& operator=(const BudgetClaim& other);
    ~BudgetClaim() { Release(); }

    // The document's budget; none leaves the element bounded by its own limits only.
    void Bind(std::shared_ptr<DocumentBudget> document);
    // Gives back what it held, then takes `amount`; false, holding nothing, when the document
    // has not that much left.
    bool Hold(uint64_t amount);
    // The most a Hold may take now.
    uint64_t Room() const { return budget ? held + budget->Left(account) : UINT64_MAX; }
    void Release();
    uint64_t Held() const { return held; }
    // True the first time the document is refused on this account.
    bool FirstRefusal() const { return budget && budget->FirstRefusal(account); }
    DocumentBudget* Budget() const { return budget.get(); }

private:
    DocumentBudget::Account account;
    std::shared_ptr<DocumentBudget> budget;
    uint64_t held = 0;
};
