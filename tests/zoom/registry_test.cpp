// The root's registry: serial numbers, the id and handler tables, focus and grab, and the
// lifecycle of the objects it keeps.
#include "ZoomFixture.h"

// Drives the root object's bookkeeping through the calls that change it and reads the results back
// through its lookups. Objects enter the serial number, id and handler tables when they are
// created, change entries when their attributes change, and leave when they are cleared. Keyboard
// focus and mouse grab are single slots shared by the whole interface, so they too must let go of
// an object that ends. The later tests cover status flags inherited from ancestors, the order in
// which a tree ends, and what a copy leaves behind.
TEST_F(ZoomTest, AResetRootTakesTheFirstSerialNumberAndObjectsTheNextOnes)
{
    EXPECT_EQ(zoom->Root().GetSerialNumber(), 0xC000u);
    EXPECT_EQ(zoom->Root().GetTag(), "ZOOM");
    EXPECT_EQ(zoom->Root().GetId(), "[scene graph node]");
    ZObject* first = Add("first");
    EXPECT_EQ(first->GetSerialNumber(), 0xC001u);
    EXPECT_EQ(zoom->LookUpBySerialNumber(0xC001), first);
    EXPECT_EQ(zoom->LookUpBySerialNumber(0), nullptr);

    // Reset starts the count again, so the same numbers are given to new objects. A serial number
    // kept from before a reset may therefore name a different object afterwards.
    zoom->Reset();
    EXPECT_EQ(zoom->Root().GetSerialNumber(), 0xC000u);
    EXPECT_EQ(zoom->LookUpBySerialNumber(0xC001), nullptr);
    EXPECT_EQ(Add("again")->GetSerialNumber(), 0xC001u);
}

TEST_F(ZoomTest, SerialNumbersWrapBeforeTheLastAndReservationsOnlyRaiseTheCount)
{
    // This is the last number the counter hands out; after it the count goes on from 1.
    zoom->SetNextSerialNumber(0xFFF866AF);
    EXPECT_EQ(zoom->NewSerialNumber(), 0xFFF866AFu);
    EXPECT_EQ(zoom->NewSerialNumber(), 1u) << "0 is never handed out";

    // A number above the counter moves it just past that number: reserving 0xD000 leaves 0xD001. A
    // lower one such as 25 changes nothing. When the step would pass 0xFFF866AF, the counter goes
    // to 1, even from a low count such as 5.
    struct Case {
        uint32_t counter, reserved, expected;
    } cases[] = {
        {0xC000, 25, 0xC000},         {0xC000, 0xD000, 0xD001},     {0xC000, 0xC000, 0xC000},
        {0xC000, 0xFFF866AE, 0xFFF866AF}, {0xC000, 0xFFF866AF, 1}, {5, 0xFFFFFFFF, 1},
    };
    for (const Case& c : cases) {
        zoom->SetNextSerialNumber(c.counter);
        zoom->ReserveSerialNumber(c.reserved);
        EXPECT_EQ(zoom->NextSerialNumber(), c.expected) << c.counter << " reserving " << c.reserved;
    }
}

TEST_F(ZoomTest, AnObjectKeepsTheSerialNumberItsDocumentGivesAndOnlyItsOwnEntryLeaves)
{
    ZObject* keeper = Add("keeper", nullptr, "serialNumber=\"25\"");
    EXPECT_EQ(keeper->GetSerialNumber(), 25u);
    // The reserved 25 is below the running counter, which is therefore not pulled down to 26.
    EXPECT_GT(Add("later")->GetSerialNumber(), 25u);

    // A second object claiming 25 takes the entry over; when the first one ends, the entry
    // stays with the second.
    ZObject* claimant = Add("claimant", nullptr, "serialNumber=\"25\"");
    EXPECT_EQ(zoom->LookUpBySerialNumber(25), claimant);
    // Clearing must remove the entry only if it still points at the object being cleared; removing
    // by number alone would make the claimant impossible to find.
    keeper->Clear(false);
    EXPECT_EQ(zoom->LookUpBySerialNumber(25), claimant);

    claimant->SetAttribute("serialNumber", "-3");
    EXPECT_EQ(claimant->GetSerialNumber(), 0u) << "a negative number leaves it without one";
    // Giving up the number also removes the table entry, so no lookup reaches the object through
    // its old number.
    EXPECT_EQ(zoom->LookUpBySerialNumber(25), nullptr);
}

TEST_F(ZoomTest, ObjectsSharingAnIdAreAllFoundAndLeaveTheTableOneByOne)
{
    ZObject* a = Add("x");
    ZObject* b = Add("x");
    std::vector<ZObject*> all;
    // Matches come in the order they were added. The vector is emptied before it is filled, as the
    // second call shows: it reuses the vector holding a and b and ends with b alone.
    zoom->LookUpAllById(all, "x");
    EXPECT_EQ(all, (std::vector<ZObject*>{a, b}));
    // With a shared id the single lookup may return either object, so callers must not count on
    // which.
    ZObject* one = zoom->LookUpById("x");
    EXPECT_TRUE(one == a || one == b);

    // Changing the id moves only this object's entry; b stays under the old id.
    a->SetId("y");
    zoom->LookUpAllById(all, "x");
    EXPECT_EQ(all, (std::vector<ZObject*>{b}));
    EXPECT_EQ(zoom->LookUpById("y"), a);
    b->Clear(false);
    EXPECT_EQ(zoom->LookUpById("x"), nullptr);
}

TEST_F(ZoomTest, TheKeyboardFocusBelongsToOneObjectAndLapsesWhenItIsInactive)
{
    ZObject* a = Add("a");
    ZObject* b = Add("b");
    zoom->SetKeyboardFocus(a);
    // Handing the focus on also clears the flag of the object that had it, so the flag and the
    // slot agree.
    zoom->SetKeyboardFocus(b);
    EXPECT_FALSE(a->GetFocusFlag());
    EXPECT_TRUE(b->GetFocusFlag());
    EXPECT_EQ(zoom->GetKeyboardFocus(), b);

    Add("newcomer"); // its own focusFlag default is no reason to drop another's focus
    EXPECT_EQ(zoom->GetKeyboardFocus(), b);

    b->SetActiveFlag(false);
    EXPECT_EQ(zoom->GetKeyboardFocus(), nullptr);
    EXPECT_TRUE(b->GetFocusFlag()) << "the flag is left as it was";

    // Writing the attribute does more than set a flag: TRUE takes the focus and false gives it up.
    a->SetAttribute("focusFlag", "TRUE");
    EXPECT_EQ(zoom->GetKeyboardFocus(), a);
    a->SetAttribute("focusFlag", "false");
    EXPECT_EQ(zoom->GetKeyboardFocus(), nullptr);
    EXPECT_FALSE(a->GetFocusFlag());

    zoom->SetKeyboardFocus(b);
    // b is still inactive from above, and an inactive object is not reported as the focus. It is
    // made active first so that the null below can only come from Clear.
    b->SetActiveFlag(true);
    b->Clear(false);
    EXPECT_EQ(zoom->GetKeyboardFocus(), nullptr) << "an object that ends gives the focus up";
}

TEST_F(ZoomTest, TheGrabIgnoresNoObjectAndEndsWithItsObject)
{
    ZObject* a = Add("a");
    zoom->SetGrab(1, a);
    // A null object leaves the grab as it was, button included. Ending it takes ReleaseGrab or the
    // end of the object.
    zoom->SetGrab(2, nullptr);
    EXPECT_EQ(zoom->GetGrab(), a);
    EXPECT_EQ(zoom->GetGrabButton(), 1);
    zoom->ReleaseGrab();
    EXPECT_FALSE(zoom->IsGrabbing());

    zoom->SetGrab(1, a);
    a->Clear(false);
    EXPECT_FALSE(zoom->IsGrabbing()) << "a cleared object holds no grab";
}

TEST_F(ZoomTest, AStatusMaskAsksEveryFlagItNamesOfTheObjectAndItsAncestors)
{
    ZObject* panel = Add("panel");
    ZObject* button = Add("button", panel);
    panel->SetVisibleFlag(false);
    button->SetEnabledFlag(false);
    // Mask 2 fails for both because the panel is hidden and the button asks its ancestors too.
    // Mask 8 fails only for the button, as a child's disabled state does not reach its parent. A
    // combined mask needs every flag it names, so 9, which is 1 and 8, fails with the 8. Masks 0
    // and 16 ask for nothing that is checked here and hold.
    struct Case {
        uint32_t mask;
        bool panel, button;
    } cases[] = {
        {0, true, true},   {16, true, true},  {1, true, true},   {2, false, false},
        {8, true, false},  {9, true, false},  {4, true, true},   {15, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(panel->IsStatusConfirmedInHierarchy(c.mask), c.panel) << c.mask;
        EXPECT_EQ(button->IsStatusConfirmedInHierarchy(c.mask), c.button) << c.mask;
    }
}

TEST_F(ZoomTest, ClearingAParentEndsItBeforeItsChildrenAndEmptiesEveryTable)
{
    ASSERT_TRUE(LoadText(document(R"(
        <OBJECT id="parent"><Scripts><OnEnd>)" + Record("'parent'") + R"(</OnEnd></Scripts>
            <OBJECT id="child"><Scripts><OnEnd>)" + Record("'child'") + R"(</OnEnd></Scripts></OBJECT>
        </OBJECT>)")));
    ZObject& parent = Object("parent");
    // The number has to be read now, because the child is gone once its parent has been cleared.
    const uint32_t childSerial = Object("child").GetSerialNumber();
    parent.Clear(false);
    EXPECT_EQ(Seen(), "parent child") << Log();
    EXPECT_EQ(zoom->LookUpById("child"), nullptr);
    EXPECT_EQ(zoom->LookUpBySerialNumber(childSerial), nullptr);
    std::vector<ZObject*> handlers;
    zoom->LookUpAllByEventHandler(handlers, "OnEnd");
    EXPECT_TRUE(handlers.empty());
    // The parent is still read after it was cleared, so Clear must leave the object itself in
    // place and only empty it.
    EXPECT_TRUE(parent.GetChildren().empty());
    EXPECT_EQ(parent.GetZoom(), nullptr);
}

TEST_F(ZoomTest, ACopyHasNoPlaceInTheTreeAndStartsAgain)
{
    ZObject* source = Add("source", nullptr, "r=\"0.5\"");
    Add("child", source);
    source->Update(true, true);
    // Without a started source, the check that the copy is not started would prove nothing.
    ASSERT_TRUE(source->IsStarted());
    ZObject copy;
    copy.Copy(*source);
    EXPECT_EQ(copy.GetParent(), nullptr);
    EXPECT_TRUE(copy.GetChildren().empty());
    EXPECT_EQ(copy.GetSerialNumber(), 0u);
    EXPECT_FALSE(copy.IsStarted());
    EXPECT_EQ(copy.r, 0.5);
    EXPECT_EQ(copy.GetId(), "source");
    copy.Clear(false);
}
