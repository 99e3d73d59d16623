/*
 * Charges processor time and heap growth to the document at work whenever work changes hands, a
 * window begins or a loop asks GoesOn. Each charge moves the last reading forward, so no stretch
 * counts twice.
 */
#include "DocumentMeter.h"

#include "DocumentBudget.h"
#include "Zoom.h"

#include "platform/cp_usage.h"

void DocumentMeter::BeginWindow(bool load)
{
    // Before the number changes, so that the time so far falls in the old window.
    Charge();
    ++window;
    loading = load;
    if (current)
        current->EnterWork(window, loading, cp_heapBytes());
}

void DocumentMeter::Switch(DocumentBudget* document)
{
    if (document && !document->Download())
        document = nullptr;
    if (document == current.get())
        return;
    Charge();
    current = document ? document->shared_from_this() : nullptr;
    if (!current)
        return;
    // Read afresh, since time spent with no document at work belongs to none.
    since = cp_threadCpuNanoseconds();
    current->EnterWork(window, loading, cp_heapBytes());
}

bool DocumentMeter::GoesOn()
{
    if (zoom.GivesWayToQuit())
        return false;
    Charge();
    return !current || !current->Refused();
}

void DocumentMeter::Charge()
{
    if (!current)
        return;
    const uint64_t now = cp_threadCpuNanoseconds();
    const uint64_t spent = now > since ? now - since : 0;
    since = now;
    if (current->ChargeWork(spent, cp_heapBytes()))
        zoom.PrintRefusal("Error: the document %s is refused: %s\n", current->Name().c_str(),
                          current->ShareSpent().c_str());
}

DocumentMeter::Aside::Aside(DocumentMeter& meter) : meter(meter), was(meter.current)
{
    // The document is already kept in was, so the destructor can resume it.
    meter.Pause();
}
