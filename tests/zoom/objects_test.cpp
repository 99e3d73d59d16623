// Objects made by type name and by duplication, destroyed at once or later, and moved to
// another parent.
#include "ZoomFixture.h"

#include "zoom/model/ZmlProject.h"

TEST_F(ZoomTest, ObjectsAreCreatedOnlyIntoALoadedDocumentWithTheirTypesDefaults)
{
    NewLog();
    // Without a document the call returns null and logs the reason.
    EXPECT_EQ(zoom->CreateObject("object", "early", nullptr, nullptr), nullptr);
    EXPECT_EQ(NewLog(), "ERROR: Failed to create object.  Must load a ZML/XML project first.\n");

    ASSERT_TRUE(LoadText(document("<OBJECT id=\"holder\"/>")));
    // The type name is matched in any case. A null parent means the root object, and null
    // attributes mean the type's defaults, such as the width of 256.
    ZObject* plain = zoom->CreateObject("Object", "plain", nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetParent(), &zoom->Root());
    EXPECT_EQ(plain->GetProject(), zoom->Projects().front().get());
    EXPECT_EQ(plain->GetAttribute("width"), "256");
    EXPECT_EQ(plain->renderHeight, 256) << "laid out at once";
    EXPECT_TRUE(plain->IsStarted());

    // A map of attributes stands in for the defaults as a whole, so the width it leaves out is
    // empty and not 256.
    const std::map<std::string, std::string> attributes = {{"x", "5"}};
    ZObject* given = zoom->CreateObject("OBJECT", "given", &Object("holder"), &attributes);
    EXPECT_EQ(given->GetParent(), &Object("holder"));
    EXPECT_EQ(given->GetAttribute("width"), "") << "given attributes replace the defaults";
    EXPECT_EQ(given->explicitX, 5);

    NewLog();
    EXPECT_EQ(zoom->CreateObject("hologram", "h", nullptr, nullptr), nullptr);
    EXPECT_EQ(NewLog(), "UNKNOWN TYPE (hologram)\n");
}

TEST_F(ZoomTest, ADelayedDestroyKeepsTheShorterDelayAndFindsNothingOnceTheObjectIsGone)
{
    ASSERT_TRUE(LoadText(document(R"(<OBJECT id="a"><Scripts><OnDestroy>record(self.id)</OnDestroy></Scripts>
        <OBJECT id="a1"><Scripts><OnDestroy>record(self.id)</OnDestroy></Scripts></OBJECT></OBJECT>
        <OBJECT id="b"/><OBJECT id="c"/>)")));
    // The queue is keyed by serial number. The numbers are taken now because the objects
    // themselves are gone later.
    const uint32_t a = Object("a").GetSerialNumber();
    const uint32_t b = Object("b").GetSerialNumber();
    // The two orders, longer first and shorter first, must both end at 0.2.
    zoom->DestroyObject(&Object("a"), 0.5);
    zoom->DestroyObject(&Object("a"), 0.2);
    zoom->DestroyObject(&Object("b"), 0.2);
    zoom->DestroyObject(&Object("b"), 0.5);
    EXPECT_EQ(zoom->DestroyQueue().at(a), 0.2);
    EXPECT_EQ(zoom->DestroyQueue().at(b), 0.2);

    // A delay of zero bypasses the queue, and the entry queued for "b" stays behind until its time
    // runs out.
    zoom->DestroyObject(&Object("b"), 0);
    EXPECT_EQ(zoom->LookUpById("b"), nullptr) << "destroyed at once";
    // After 0.1 seconds the delay of 0.2 still has 0.1 to go, so nothing is destroyed and the
    // answer is false. The next 0.15 seconds use it up.
    EXPECT_FALSE(zoom->ProcessDestroyQueue(0.1));
    EXPECT_NE(zoom->LookUpById("a"), nullptr);
    EXPECT_TRUE(zoom->ProcessDestroyQueue(0.15));
    EXPECT_EQ(Seen(), "a a1") << "the object and its subtree hear it";
    EXPECT_EQ(zoom->LookUpById("a1"), nullptr);
    EXPECT_TRUE(zoom->DestroyQueue().empty()) << "the entry of the object destroyed earlier went too";
    // Of the three objects at the top, "c" alone is left.
    ASSERT_EQ(zoom->Root().GetChildren().size(), 1u);

    zoom->DestroyObject(&zoom->Root(), 0);
    EXPECT_EQ(zoom->Root().GetZoom(), zoom.get()) << "the root object is not for destroying";
}

TEST_F(ZoomTest, ADuplicateGetsNewSerialNumbersItsHandlersAndACopyOfItsVariables)
{
    ASSERT_TRUE(LoadText(document(R"(<OBJECT id="box"><Scripts>
            <OnSet>declare('n', 7)</OnSet><OnShow>record(self.id, is_declared('n') and n or 'none')</OnShow>
        </Scripts><OBJECT id="part"><Scripts><OnShow>record('part')</OnShow></Scripts></OBJECT></OBJECT>)")));
    ZObject& box = Object("box");
    // Declares n in the variables of "box" before the copying, so that there is something to copy.
    box.SendEvent("OnSet", DispatchMode::UNICAST, 0, 0);
    ZObject* copy = zoom->DuplicateObject(&box, false, true, &zoom->Root(), true);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetSerialNumber(), box.GetSerialNumber());
    ASSERT_EQ(copy->GetChildren().size(), 1u);
    EXPECT_NE(copy->GetChildren()[0]->GetSerialNumber(), box.GetChildren()[0]->GetSerialNumber());
    EXPECT_EQ(zoom->Root().GetChildren().back(), copy);
    std::vector<ZObject*> owners;
    zoom->LookUpAllByEventHandler(owners, "OnShow");
    // The box, its part and the copies of both: four owners of the handler.
    EXPECT_EQ(owners.size(), 4u);
    copy->SendEvent("OnShow", DispatchMode::UNICAST, 0, 0);
    // The copy keeps the id "box", so the value 7 is what shows that the variables came along.
    EXPECT_EQ(Seen(), "box 7");

    ZObject* fresh = zoom->Instantiate(&box, true, true);
    ASSERT_NE(fresh, nullptr);
    // An instance, unlike the duplicate above, starts without variables, and its handler therefore
    // records "none".
    EXPECT_FALSE(fresh->HasVariableENV());
    fresh->SendEvent("OnShow", DispatchMode::UNICAST, 0, 0);
    EXPECT_EQ(Seen(), "box none");
    EXPECT_EQ(zoom->Instantiate(&zoom->Root(), false, false), nullptr) << "the root object has no parent";
}

TEST_F(ZoomTest, InstantiatingSendsInstantiateAndAwakeToTheCopy)
{
    ASSERT_TRUE(LoadText(document(R"(<OBJECT id="proto"><Scripts>
        <OnInstantiate>record('instantiate', self.serialNumber)</OnInstantiate>
        <OnAwake>record('awake')</OnAwake></Scripts></OBJECT>)")));
    // Empties the record of what loading the prototype caused.
    Seen();
    ZObject* copy = zoom->Instantiate(&Object("proto"), false, false);
    // The number recorded by the handler is that of the returned object, so the events ran on the
    // copy and not on the prototype, with OnInstantiate before OnAwake.
    EXPECT_EQ(Seen(), "instantiate " + std::to_string(copy->GetSerialNumber()) + " awake");
    EXPECT_TRUE(zoom->Root().IsNotifyUpdatePending()) << "without updateNow the parent is only marked";
}

TEST_F(ZoomTest, SetParentMovesAnObjectToTheEndOfItsNewParentButNeverBelowItself)
{
    ASSERT_TRUE(LoadText(document(R"(<OBJECT id="p"><OBJECT id="one"/><OBJECT id="two"/></OBJECT>)")));
    ZObject& p = Object("p");
    // Moving an object to the parent it already has puts it last among the children without
    // listing it twice.
    zoom->SetParent(&Object("one"), &p, true);
    EXPECT_EQ(p.GetChildren().back(), &Object("one"));
    EXPECT_EQ(p.GetChildren().size(), 2u);

    NewLog();
    // "two" is a child of "p", so this move would make a loop in the tree. It is refused with a
    // message in the log.
    zoom->SetParent(&p, &Object("two"), true);
    EXPECT_EQ(p.GetParent(), &zoom->Root()) << "a move below itself is refused";
    EXPECT_NE(NewLog().find("below itself"), std::string::npos);

    // The first document stays loaded beside this one, which lets an object move from one to the
    // other.
    ASSERT_TRUE(LoadText(document("<OBJECT id=\"other\"/>"), true, "zoom/other.xml"));
    zoom->SetParent(&Object("two"), &Object("other"), false);
    EXPECT_EQ(Object("two").GetProject(), Object("other").GetProject()) << "it joins its new parent's document";
    EXPECT_EQ(Object("two").GetDepth(), 1);
    // With the immediate update turned off, both parents are marked: the new one gained a child
    // and the old one lost it.
    EXPECT_TRUE(Object("other").IsNotifyUpdatePending());
    EXPECT_TRUE(p.IsNotifyUpdatePending());
}
