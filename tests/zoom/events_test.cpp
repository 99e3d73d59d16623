// Events between objects: the six dispatch modes, the posted queues, alarms and the XML form
// of an event.
#include "ZoomFixture.h"

#include "zoom/model/Event.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <sstream>

namespace {

// A handler element that records the object's id and answers `result`.
std::string handler(const std::string& event, const std::string& id, const char* result = "false")
{
    // The id and the answer are pasted into the script as text: `id` lands between single quotes,
    // so it must not hold one, and `result` is the literal the handler returns, "true" to take the
    // event and "false" to let it pass.
    return "<Scripts><" + event + ">record('" + id + "') return " + result + "</" + event + "></Scripts>";
}

} // namespace

TEST_F(ZoomTest, ARoutedEventClimbsUntilAHandlerTakesIt)
{
    // The screen's handler would take the event too, so its absence from the first record shows
    // that the routed climb ended at the panel and did not merely run out of parents.
    ASSERT_TRUE(LoadText(document(R"(
        <OBJECT id="screen">)" + handler("OnClick", "screen", "true") + R"(
            <OBJECT id="panel">)" + handler("OnClick", "panel", "true") + R"(
                <OBJECT id="button">)" + handler("OnClick", "button") + R"(</OBJECT>
            </OBJECT>
        </OBJECT>)")));
    EXPECT_TRUE(Object("button").SendEvent("OnClick", DispatchMode::ROUTED, 0, 0));
    EXPECT_EQ(Seen(), "button panel");
    // The panel answers true here as well, yet the screen above it still hears the event: an
    // upward climb ignores the answers.
    EXPECT_FALSE(Object("button").SendEvent("OnClick", DispatchMode::UPWARD, 0, 0)) << "upward reports nothing";
    EXPECT_EQ(Seen(), "button panel screen");
    // Seen() hands over what was recorded since its last call, so one check after both unicast
    // sends covers the two: each reached only its own object, and the result is that handler's
    // answer.
    EXPECT_TRUE(Object("panel").SendEvent("OnClick", DispatchMode::UNICAST, 0, 0));
    EXPECT_FALSE(Object("button").SendEvent("OnClick", DispatchMode::UNICAST, 0, 0));
    EXPECT_EQ(Seen(), "panel button");

    // Only the panel is switched off; the button's own flag stays as it was.
    Object("panel").SetEnabledFlag(false);
    EXPECT_FALSE(Object("button").SendEvent("OnClick", DispatchMode::ROUTED, STATUS_ENABLED, 0))
        << "the button fails the mask through its panel";
    EXPECT_EQ(Seen(), "");
    // The screen is enabled and has a handler, but stays silent: a climb whose starting object
    // fails the mask does not carry on from the parents.
    EXPECT_FALSE(Object("panel").SendEvent("OnClick", DispatchMode::UPWARD, STATUS_ENABLED, 0));
    EXPECT_EQ(Seen(), "");
}

TEST_F(ZoomTest, AChainedEventSkipsOnlyTheSubtreeOfAnObjectThatTookIt)
{
    // A takes the event, so A1 and A2 are passed over. B has no handler and therefore takes
    // nothing, which leaves the way open to B1.
    ASSERT_TRUE(LoadText(document(R"(
        <OBJECT id="A">)" + handler("OnTap", "A", "true") + R"(
            <OBJECT id="A1">)" + handler("OnTap", "A1") + R"(</OBJECT>
            <OBJECT id="A2">)" + handler("OnTap", "A2") + R"(</OBJECT>
        </OBJECT>
        <OBJECT id="B">
            <OBJECT id="B1">)" + handler("OnTap", "B1", "true") + R"(</OBJECT>
        </OBJECT>)")));
    // The result is false although both A and B1 answered true, so it cannot be used to learn
    // whether a chained event was taken.
    EXPECT_FALSE(zoom->SendEvent("OnTap", DispatchMode::CHAINED, 0, 0));
    EXPECT_EQ(Seen(), "A B1");
    // The same tree with the same answers: a broadcast does not stop at A's true and goes on to A1
    // and A2.
    zoom->SendEvent("OnTap", DispatchMode::BROADCAST, 0, 0);
    EXPECT_EQ(Seen(), "A A1 A2 B1");
}

TEST_F(ZoomTest, ABroadcastPassesOverAnObjectThatFailsTheMaskWithEverythingInside)
{
    // Only the panel is marked invisible; the object inside it carries no flag of its own and is
    // left out because of its parent.
    ASSERT_TRUE(LoadText(document(R"(
        <OBJECT id="shown">)" + handler("OnPing", "shown") + R"(</OBJECT>
        <OBJECT id="panel" visibleFlag="FALSE">)" + handler("OnPing", "panel") + R"(
            <OBJECT id="inside">)" + handler("OnPing", "inside") + R"(</OBJECT>
        </OBJECT>)")));
    zoom->SendEvent("OnPing", DispatchMode::BROADCAST, STATUS_VISIBLE, 0);
    EXPECT_EQ(Seen(), "shown");
}

TEST_F(ZoomTest, ASignalReachesEveryObjectWithAHandlerOfItsNameAndNoOther)
{
    ASSERT_TRUE(LoadText(document(R"(
        <OBJECT id="a">)" + handler("OnClick", "a") + R"(
            <OBJECT id="deep"><OBJECT id="deeper">)" + handler("OnClick", "deeper") + R"(</OBJECT></OBJECT>
        </OBJECT>
        <OBJECT id="other">)" + handler("OnOther", "other") + R"(</OBJECT>)")));
    // The sender has a handler for another event only, and the objects that hear the signal lie
    // outside its subtree; "deeper" is reached through a parent that has no handler.
    Object("other").SendEvent("OnClick", DispatchMode::SIGNAL, 0, 0);
    EXPECT_EQ(Seen(), "a deeper");
}

TEST_F(ZoomTest, APostedEventIsDeliveredByThePassThatFindsItsDelayRunOut)
{
    ASSERT_TRUE(LoadText(document("<OBJECT id=\"a\">" + handler("OnLater", "a") + "</OBJECT>")));
    // A pass looks at the delay before it takes its own time off: 0.5 becomes 0.25 in the first
    // pass and 0 in the second, and only the third finds nothing left to wait for.
    Object("a").PostEventKwargs("OnLater", DispatchMode::UNICAST, 0, {}, 0.5);
    EXPECT_FALSE(zoom->ProcessPostedEvents(0.25));
    EXPECT_FALSE(zoom->ProcessPostedEvents(0.25));
    EXPECT_TRUE(zoom->ProcessPostedEvents(0.25)) << "the third pass finds 0";
    EXPECT_EQ(Seen(), "a");
    EXPECT_TRUE(zoom->PostedEvents().empty());

    Object("a").PostEventKwargs("OnLater", DispatchMode::UNICAST, 0, {}, 0);
    zoom->DestroyObject(&Object("a"), 0);
    // The pass still reports true for an event that is due but whose sender was destroyed, so true
    // does not mean that a handler ran.
    EXPECT_TRUE(zoom->ProcessPostedEvents(0.25));
    EXPECT_EQ(Seen(), "") << "its sender is gone";
}

TEST_F(ZoomTest, AnEventPostedDuringAPassWaitsForTheNextOne)
{
    // The handler posts its own event again without a delay. If a pass also delivered what was
    // posted while it ran, this one would never end.
    ASSERT_TRUE(LoadText(document(R"(<OBJECT id="echo"><Scripts><OnEcho>
        record('echo') self:PostEvent('OnEcho')
    </OnEcho></Scripts></OBJECT>)")));
    Object("echo").PostEventKwargs("OnEcho", DispatchMode::UNICAST, 0, {}, 0);
    for (int pass = 1; pass <= 3; ++pass) {
        EXPECT_TRUE(zoom->ProcessPostedEvents(0.004));
        // One event was delivered and its successor is waiting, so the queue holds one after each
        // pass.
        EXPECT_EQ(zoom->PostedEvents().size(), 1u);
    }
    EXPECT_EQ(Seen(), "echo echo echo");
}

TEST_F(ZoomTest, AnAlarmCallsTheGameTellsEveryObjectAndIsRemembered)
{
    // The text reaches a handler both as kwargs.text and as the first positional argument. Object
    // a records both and b only the first, which makes the three words expected below.
    ASSERT_TRUE(LoadText(document(R"(<OBJECT id="a"><Scripts><OnAlarm>record(kwargs.text, args[1])</OnAlarm></Scripts>
        <OBJECT id="b"><Scripts><OnAlarm>record(kwargs.text)</OnAlarm></Scripts></OBJECT></OBJECT>)")));
    std::vector<std::string> heard;
    zoom->SetAlarmCallback([&](const char* text) { heard.push_back(text); });
    zoom->SendAlarm("ready", DispatchMode::BROADCAST, 0);
    EXPECT_EQ(heard, std::vector<std::string>{"ready"});
    EXPECT_EQ(Seen(), "ready ready ready");
    EXPECT_EQ(zoom->AlarmHistory(), std::vector<std::string>{"ready"});

    // With "ready" already stored, 300 more would make 301 entries. Equal texts are not merged, so
    // the limit is what holds the number at 256.
    for (int i = 0; i < 300; ++i)
        zoom->SendAlarm("again", DispatchMode::UNICAST, 0);
    EXPECT_EQ(zoom->AlarmHistory().size(), 256u) << "the history stops growing at its limit";
    char buffer[4];
    // The entry that comes out is "ready", the first one stored: the history is read from its
    // oldest end, and a full history turns away new alarms instead of dropping old ones. Four
    // bytes leave room for three letters and the terminator, and the cut entry is removed whole.
    ASSERT_TRUE(zoom->PopAlarmHistory(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "rea") << "cut to the buffer";
    EXPECT_EQ(zoom->AlarmHistory().size(), 255u);
    EXPECT_FALSE(zoom->PopAlarmHistory(nullptr, 8));

    // Posted alarms follow the rule of posted events: the first pass brings the delay to 0 and the
    // second delivers.
    zoom->PostAlarm("later", DispatchMode::SIGNAL, 0, 0.004);
    EXPECT_FALSE(zoom->ProcessPostedAlarms(0.004));
    EXPECT_TRUE(zoom->ProcessPostedAlarms(0.004));
    EXPECT_EQ(heard.back(), "later");
}

TEST_F(ZoomTest, AnEventWritesItselfAsXmlAndReadsBackTheSame)
{
    Event plain;
    plain.dispatchMode = DispatchMode::SIGNAL;
    plain.statusMask = 3;
    plain.delay = 0.25;
    plain.objSerialNumber = 49153;
    plain.handlerName = "OnPing";
    std::string text;
    // The second argument is the depth of indentation, here one tab. Without kwargs the element
    // closes itself.
    plain.Serialize(text, 1);
    EXPECT_EQ(text, "\t<Event dispatch=\"SIGNAL\" statusMask=\"3\" delay=\"0.25\" objSerialNumber=\"49153\" "
                    "handlerName=\"OnPing\"/>\n");

    Event full = plain;
    // One value of each kind a kwarg is tested with. The note contains "]]>", which ends a CDATA
    // section, so it returns intact only if the writer breaks it up.
    full.kwargs = {{"ratio", 0.5}, {"on", true}, {"who", uint32_t(7)}, {"note", std::string("a]]>b")},
                   {"nothing", std::monostate{}}};
    text.clear();
    full.Serialize(text, 1);
    EXPECT_NE(text.find("<Kwarg name=\"ratio\" type=\"NUMBER\"><![CDATA[0.5]]></Kwarg>"), std::string::npos);
    EXPECT_NE(text.find("<Kwarg name=\"on\" type=\"BOOL\"><![CDATA[TRUE]]></Kwarg>"), std::string::npos);
    EXPECT_NE(text.find("<![CDATA[NULL]]>"), std::string::npos);

    boost::property_tree::ptree tree;
    std::istringstream in(text);
    boost::property_tree::read_xml(in, tree);
    Event back;
    std::string error;
    ASSERT_TRUE(back.Deserialize(tree.get_child("Event"), &error)) << error;
    // The pointer is not part of the XML; the sender is known after reading only by its serial
    // number.
    EXPECT_EQ(back.object, nullptr);
    EXPECT_EQ(back.dispatchMode, full.dispatchMode);
    EXPECT_EQ(back.statusMask, 3u);
    EXPECT_EQ(back.delay, 0.25);
    EXPECT_EQ(back.objSerialNumber, 49153u);
    EXPECT_EQ(back.handlerName, "OnPing");
    ASSERT_EQ(back.kwargs.size(), full.kwargs.size());
    for (size_t i = 0; i < back.kwargs.size(); ++i) {
        EXPECT_EQ(back.kwargs[i].name, full.kwargs[i].name);
        // The values are variants, so equality also demands the same type: the 7 must return as a
        // uint32_t and not as a double.
        EXPECT_EQ(back.kwargs[i].value, full.kwargs[i].value) << full.kwargs[i].name;
    }
}

TEST_F(ZoomTest, AMalformedEventElementIsRefusedWithItsReason)
{
    // Each element has a single fault, in order: an unknown dispatch mode, no handler name, a
    // number that is not one, an object reference that is not a number, and an unknown kwarg type.
    const char* elements[] = {
        R"(<Event dispatch="SIDEWAYS" handlerName="OnX"/>)",
        R"(<Event dispatch="UNICAST"/>)",
        R"(<Event dispatch="UNICAST" handlerName="OnX"><Kwarg name="n" type="NUMBER">many</Kwarg></Event>)",
        R"(<Event dispatch="UNICAST" handlerName="OnX"><Kwarg name="o" type="OBJECT">x1</Kwarg></Event>)",
        R"(<Event dispatch="UNICAST" handlerName="OnX"><Kwarg name="t" type="TABLE">1</Kwarg></Event>)",
    };
    for (const char* element : elements) {
        boost::property_tree::ptree tree;
        std::istringstream in(element);
        boost::property_tree::read_xml(in, tree);
        Event event;
        std::string error;
        EXPECT_FALSE(event.Deserialize(tree.get_child("Event"), &error)) << element;
        EXPECT_FALSE(error.empty()) << element;
    }
    boost::property_tree::ptree tree;
    // What is tolerated, in contrast to the list above: lower case in the mode and the type,
    // unreadable numbers in attributes, a bool that is not "true", which reads as false, and an
    // unknown child element, which adds no kwarg.
    std::istringstream in(R"(<Event dispatch="routed" statusMask="x" delay="soon" handlerName="OnX">
        <Kwarg name="b" type="bool">yes</Kwarg><Other/></Event>)");
    boost::property_tree::read_xml(in, tree);
    Event lenient;
    std::string error;
    ASSERT_TRUE(lenient.Deserialize(tree.get_child("Event"), &error)) << error;
    EXPECT_EQ(lenient.dispatchMode, DispatchMode::ROUTED);
    EXPECT_EQ(lenient.statusMask, 0u) << "an unreadable number counts as 0";
    EXPECT_EQ(lenient.delay, 0);
    ASSERT_EQ(lenient.kwargs.size(), 1u);
    EXPECT_EQ(lenient.kwargs[0].value, (decltype(Kwarg::value))false);
}
