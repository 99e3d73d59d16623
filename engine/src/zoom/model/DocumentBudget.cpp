/*
 * Counts what a document holds and does against the limits of its accounts, and its processor time
 * and heap against a share. Take, Spend and Give move an account's held amount, bounded by Left,
 * and Follow clears it when the window changes. EnterWork and ChargeWork do the same for time and
 * heap, ending in a refusal of the whole document. BudgetClaim pairs each Take with its Give for
 * one element.
 */
#include "DocumentBudget.h"

#include "graphics/images/pictureWork.h"
#include "platform/display/cp_screen.h"

#include <algorithm>

namespace {

double screenPixels()
{
    return double(std::max(cp_getScreenWidth(), 0)) * double(std::max(cp_getScreenHeight(), 0));
}

} // namespace

uint64_t DocumentBudget::Limit(Account account)
{
    switch (account) {
    case PICTURES:
        return std::max(kPictureSteps, uint64_t(kPictureScreens * screenPixels()) * kPicturePixelSteps);
    case GEOMETRY:
        return kGeometryUnits;
    case PAINT:
        return uint64_t(kPaintScreens * screenPixels());
    case LOG_LINES:
        return kLogLinesPerMinute;
    case ACCOUNT_COUNT:
        break;
    }
    return 0;
}

uint64_t DocumentBudget::Allowance(Account account) const
{
    // At 1920 by 1080 a download may paint 2 screens, 4,147,200 pixels, and another document 4
    // screens, 8,294,400.
    if (account == PAINT)
        return uint64_t(PaintScreens() * screenPixels());
    return Limit(account);
}

uint64_t DocumentBudget::Follow(Account account, uint64_t window)
{
    Entry& entry = accounts[account];
    if (window == entry.window)
        return 0;
    const uint64_t refused = entry.refused;
    // The said flag is not cleared, so a refusal is announced once for the document, not once a
    // window.
    entry.window = window;
    entry.held = 0;
    entry.refused = 0;
    return refused;
}

uint64_t DocumentBudget::Left(Account account) const
{
    const uint64_t limit = Allowance(account);
    const uint64_t held = accounts[account].held;
    // The limit can shrink with the screen below what is held; the test keeps the unsigned
    // difference from wrapping.
    return held < limit ? limit - held : 0;
}

bool DocumentBudget::Take(Account account, uint64_t amount)
{
    Entry& entry = accounts[account];
    if (amount > Left(account)) {
        entry.refused += amount;
        return false;
    }
    entry.held += amount;
    return true;
}

void DocumentBudget::Spend(Account account, uint64_t amount)
{
    accounts[account].held += std::min(amount, Left(account));
}

void DocumentBudget::Give(Account account, uint64_t amount)
{
    uint64_t& held = accounts[account].held;
    // Follow or Renew may have cleared the account while a claim still counts its amount, so no
    // more than what is held is taken off.
    held -= std::min(amount, held);
}

bool DocumentBudget::FirstRefusal(Account account)
{
    const bool first = !accounts[account].said;
    accounts[account].said = true;
    return first;
}

void DocumentBudget::EnterWork(uint64_t window, bool load, uint64_t heapBytes)
{
    if (window == work.window)
        return;
    // A frame adds 7.5 ms to the credit left, up to 100 ms: 40 becomes 47.5. A load starts with
    // the full reserve.
    const uint64_t credit = load ? kFrameReserveNanoseconds
                                 : std::min(work.frameCredit + kFrameNanoseconds, kFrameReserveNanoseconds);
    work = Work{window, load, 0, heapBytes, 0, credit};
}

bool DocumentBudget::ChargeWork(uint64_t nanoseconds, uint64_t heapBytes)
{
    if (refused)
        return false;
    work.nanoseconds += nanoseconds;
    work.heapGrowth = std::max(work.heapGrowth, heapBytes > work.heapAtStart ? heapBytes - work.heapAtStart : 0);
    // A load is judged by its total, a frame by the credit left before this charge. At 10 ms a
    // frame the credit falls by 2.5 each time, and the 38th frame, finding 7.5, is refused.
    const bool withinTime = work.load ? work.nanoseconds <= kLoadNanoseconds : nanoseconds <= work.frameCredit;
    if (!work.load)
        work.frameCredit -= std::min(nanoseconds, work.frameCredit);
    const bool withinHeap = work.heapGrowth <= (work.load ? kLoadHeapBytes : kFrameHeapBytes);
    return !(withinTime && withinHeap) && Refuse();
}

std::string DocumentBudget::ShareSpent() const
{
    const uint64_t heapShare = work.load ? kLoadHeapBytes : kFrameHeapBytes;
    if (work.heapGrowth > heapShare)
        return "its work took " + std::to_string(work.heapGrowth >> 20) + " MiB of memory in " +
               (work.load ? "its load" : "one frame") + ", more than its share of " + std::to_string(heapShare >> 20) +
               " MiB";
    if (work.load)
        return "its load took more than its share of " + std::to_string(kLoadNanoseconds / 1000000) +
               " ms of processor time";
    return "its frames took more than their share of " + std::to_string(kFrameNanoseconds / 1000000) +
           " ms of processor time each, and spent the reserve of " +
           std::to_string(kFrameReserveNanoseconds / 1000000) + " ms";
}

BudgetClaim& BudgetClaim::operator=(const BudgetClaim& other)
{
    if (this != &other) {
        // Has to run before the account and budget change, or the amount would go back to the
        // wrong ones.
        Release();
        account = other.account;
        budget = other.budget;
    }
    return *this;
}

void BudgetClaim::Bind(std::shared_ptr<DocumentBudget> document)
{
    Release();
    budget = std::move(document);
}

bool BudgetClaim::Hold(uint64_t amount)
{
    // The old amount is freed first: with 60 held of a limit of 100, Hold(80) succeeds.
    Release();
    if (budget && !budget->Take(account, amount))
        return false;
    held = amount;
    return true;
}

void BudgetClaim::Release()
{
    if (budget)
        budget->Give(account, held);
    held = 0;
}
