// The text entry field: the order of its editing events, focus moving between fields, the
// placeholder, the password echo and its reveal time, and what a save writes of it.
#include "TextFixture.h"
#include "widgetTable.h"

#include "platform/input/cp_input.h"
#include "zoom/widgets/ZTextEdit.h"

namespace {

// Feeds synthetic key, character and mouse events to the root and checks what the entry fields do
// with them. The handlers below append their field's id and event to a record that Seen returns
// and empties, so each comparison covers the events since the last one. Typed text and the editing
// events come out only when Frame runs the next update, which makes the place of the Frame calls
// part of what is tested. Other tests compare saved documents or the display text instead.
const char* const kTextEditRecorders = R"(<Scripts>
  <OnAlways>record(self.id .. ':always')</OnAlways>
  <OnTextEdited>record(self.id .. ':edited')</OnTextEdited>
  <OnTextChanged>record(self.id .. ':changed')</OnTextChanged>
  <OnAccepted>record(self.id .. ':accepted')</OnAccepted>
  <OnEditingFinished>record(self.id .. ':finished')</OnEditingFinished>
  <OnFocusIn>record(self.id .. ':in')</OnFocusIn>
  <OnFocusOut>record(self.id .. ':out')</OnFocusOut>
  <OnKeyDown>record(self.id .. ':key', kwargs.scancode)</OnKeyDown>
</Scripts>)";

// Load puts up two fields so that focus can move between them. Key, Type and Press each hand over
// one event and run no frame themselves, so that a test decides how many events share a frame.
class TextEditTest : public TextWidgetTest {
protected:
    // Fields "a" at (0, 0) and "b" at (0, 100), 300 x 50 each.
    void Load(const std::string& attributes = "", const std::string& scripts = kTextEditRecorders)
    {
        std::string body;
        for (const char* id : {"a", "b"})
            body += std::string("<TEXTEDIT id=\"") + id + "\" y=\"" + (id[0] == 'a' ? "0" : "100") +
                    "\" width=\"300\" height=\"50\" colliderType=\"object\" " + attributes + ">" + scripts +
                    "</TEXTEDIT>";
        // The handlers call record, so it has to exist before the document is loaded.
        zoom->Reset();
        DefineRecord();
        ASSERT_TRUE(LoadText(document(body))) << Log();
        // The first frame and the dropped record keep events of the loading out of the test's
        // first comparison.
        Frame();
        Seen();
    }
    ZTextEdit& Field(const char* id) { return dynamic_cast<ZTextEdit&>(Object(id)); }
    // The short default step matters to the password test, where typing several characters must
    // take far less than half a second.
    void Frame(double seconds = 0.01) { zoom->Update(seconds, seconds); }
    void Key(int code, int mods = 0)
    {
        CP_EVENT event = {};
        event.type = CP_EVENT_KEYDOWN;
        event.code = code;
        event.mods = mods;
        zoom->HandleInputEvent(event);
    }
    void Type(uint32_t character)
    {
        CP_EVENT event = {};
        event.type = CP_EVENT_CHAR;
        cp_setEventChar(event, character);
        zoom->HandleInputEvent(event);
    }
    void Press(int x, int y)
    {
        CP_EVENT event = {};
        event.type = CP_EVENT_BUTTONDOWN;
        event.mods = 1;
        event.x = int16_t(x);
        event.y = int16_t(y);
        zoom->HandleInputEvent(event);
    }
};

TEST_F(TextEditTest, TypingFiresAlwaysEditedAndChangedInOrderAtTheNextFrame)
{
    Load();
    Press(10, 10);
    Frame();
    EXPECT_EQ(Seen(), "a:always a:in") << "the press placed the caret";
    Type('a');
    EXPECT_EQ(Seen(), "") << "typed characters wait for the frame";
    Frame();
    EXPECT_EQ(Seen(), "a:always a:edited a:changed");
    EXPECT_EQ(Field("a").GetAttribute("text"), "a");

    // A text set by a script is a change but no edit.
    ASSERT_EQ(Run("zoom:LookUpById('a').text = 'set'"), ZOOM_RUN_OK);
    Frame();
    EXPECT_EQ(Seen(), "a:changed");
}

TEST_F(TextEditTest, ThePressThatFocusesAFieldPutsTheCaretWhereItLands)
{
    Load("text=\"Player\"");
    // 250 lies to the right of the six letters, so the caret goes behind the last one; 1, further
    // down, lies before the first.
    Press(250, 25);
    Frame();
    Type('X');
    Type('Y');
    Frame();
    Frame();
    EXPECT_EQ(Field("a").GetAttribute("text"), "PlayerXY");
    Press(1, 25);
    Frame();
    Type('Z');
    Frame();
    EXPECT_EQ(Field("a").GetAttribute("text"), "ZPlayerXY");
}

TEST_F(TextEditTest, APressMovesTheFocusSoOnlyOneFieldEdits)
{
    Load();
    Press(10, 10);
    Frame();
    // The record is not read between the two presses, so it shows the whole handover: a is out and
    // finished before b is in.
    Press(10, 110);
    Frame();
    EXPECT_EQ(Seen(), "a:always a:in a:out a:finished b:always b:in");
    EXPECT_FALSE(Field("a").engine.HasFocus());
    EXPECT_TRUE(Field("b").engine.HasFocus());
    EXPECT_EQ(zoom->GetKeyboardFocus(), &Field("b"));

    // Focus given by a script or an attribute also ends the other field's editing.
    ASSERT_EQ(Run("zoom:LookUpById('a'):SetFocus(true)"), ZOOM_RUN_OK);
    // No frame has run since the script's call: the focus itself moves at once, only the handlers
    // wait.
    EXPECT_FALSE(Field("b").engine.HasFocus());
    Field("b").SetAttribute("hasFocusFlag", "true");
    EXPECT_FALSE(Field("a").engine.HasFocus());
    EXPECT_EQ(zoom->GetKeyboardFocus(), &Field("b"));
    // Between two frames a gained and lost the focus, and b lost and regained it. The handlers go
    // by the state a frame finds, so none fires.
    Frame();
    EXPECT_EQ(Seen(), "") << "each field ends the frame as it began it";
}

TEST_F(TextEditTest, EnterAcceptsOrBreaksTheLineAndCanEndTheFocus)
{
    Load("enterAcceptsFlag=\"TRUE\" loseFocusOnEnterFlag=\"TRUE\"");
    Press(10, 10);
    Frame();
    Seen();
    Key(CP_KEY_RETURN);
    Frame();
    EXPECT_EQ(Seen(), "a:accepted a:always a:out a:finished");
    EXPECT_EQ(zoom->GetKeyboardFocus(), nullptr);

    Load("multilineFlag=\"TRUE\"");
    Press(10, 10);
    Type('x');
    Frame();
    Frame();
    Seen();
    Key(CP_KEY_RETURN);
    Frame();
    EXPECT_EQ(Seen(), "a:always a:edited a:changed");
    EXPECT_EQ(Field("a").GetAttribute("text"), "x\n");

    Load("multilineFlag=\"FALSE\"");
    Press(10, 10);
    Frame();
    Seen();
    Key(CP_KEY_RETURN);
    Frame();
    // The key changes nothing, yet no a:key is recorded: the field uses up the return key even
    // when it neither accepts nor breaks the line.
    EXPECT_EQ(Seen(), "a:always");
}

TEST_F(TextEditTest, KeysTheFieldDoesNotEditWithReachItsKeyHandler)
{
    Load();
    Press(10, 10);
    Frame();
    Seen();
    // Key handlers run within the call, without a frame. The left arrow is used by the field
    // itself and so leaves no entry; the scancode reaches the script as a floating-point number,
    // hence the .0.
    Key(CP_KEY_F1);
    Key(CP_KEY_LEFT);
    EXPECT_EQ(Seen(), "a:key 241.0");
}

TEST_F(TextEditTest, AnEmptyFieldShowsItsPlaceholderAndTakesItsSize)
{
    ASSERT_TRUE(LoadText(document("<TEXTEDIT id=\"e\"/>"))) << Log();
    Frame();
    ZTextEdit& field = Field("e");
    EXPECT_EQ(field.GetAttribute("displayText"), std::string("enter text") + char(3));
    // The length counts what is displayed: "enter text" has 10 characters, though the text itself
    // is empty.
    EXPECT_EQ(field.GetAttribute("length"), "10");
    EXPECT_GT(field.renderWidth, 50);
    EXPECT_EQ(field.engine.block.overrideColor.ToString(1), "#AAAAAAAA");
}

TEST_F(TextEditTest, APasswordShowsMasksButTheLastTypedCharacterForHalfASecond)
{
    Load("echoMode=\"PASSWORD\"");
    ZTextEdit& field = Field("a");
    EXPECT_EQ(field.GetAttribute("echoMode"), "password");
    Press(10, 10);
    // At 0.01 a frame, a and b were typed within the last half second too, but only the newest
    // character is shown: typing the next one masks it.
    for (char c : std::string("abc")) {
        Type(uint32_t(c));
        Frame();
    }
    EXPECT_EQ(field.GetAttribute("displayText"), std::string("**c") + char(3));
    // One step of 0.3 would fall short of the half second; two make 0.6.
    Frame(0.3);
    Frame(0.3);
    Frame();
    EXPECT_EQ(field.GetAttribute("displayText"), std::string("***") + char(3));

    // Saving never writes the password.
    std::string saved;
    zoom->Serialize(saved, SAVE_SIMPLIFIED);
    EXPECT_EQ(saved.find("abc"), std::string::npos) << saved;
    EXPECT_NE(saved.find("echoMode=\"password\""), std::string::npos);
}

TEST_F(TextEditTest, ASavedPasswordFieldTellsNothingOfItsPasswordAndLoadsBackToTheSameSave)
{
    for (const char* attributes : {"echoMode=\"password\" text=\"secret\"",
                                   "echoMode=\"password\" text=\"secret\" hasFocusFlag=\"TRUE\" inputMask=\"abc\"",
                                   "echoMode=\"password\" text=\"\"", "text=\"shown\""}) {
        SCOPED_TRACE(attributes);
        zoom->Reset();
        ASSERT_TRUE(LoadText(document(std::string("<TEXTEDIT id=\"f\" ") + attributes + "/>"), false)) << Log();
        std::string first;
        zoom->Serialize(first, SAVE_SIMPLIFIED);
        EXPECT_EQ(first.find("secret"), std::string::npos) << first;
        EXPECT_EQ(first.find("**"), std::string::npos) << "the mask tells the password's length: " << first;

        zoom->Reset();
        ASSERT_TRUE(LoadText(first, false)) << Log();
        std::string second;
        zoom->Serialize(second, SAVE_SIMPLIFIED);
        // For a password field the first save holds no text, so the reloaded field is empty; the
        // equal second save shows that the text was not needed to reproduce the rest.
        EXPECT_EQ(second, first);
    }
}

TEST_F(TextEditTest, ASaveNamesOnlyTheHolderOfTheKeyboardFocusAndLoadsBackToTheSameSave)
{
    // Documents after whose loading a focus flag or a caret is left where the keyboard focus
    // no longer is.
    const struct {
        const char* body;
        const char* holder;
    } cases[] = {
        {"<TEXTEDIT id=\"a\" hasFocusFlag=\"TRUE\"/><TEXTEDIT id=\"b\" hasFocusFlag=\"TRUE\"/>", "b"},
        {"<OBJECT id=\"a\" focusFlag=\"TRUE\"/><TEXTEDIT id=\"b\" hasFocusFlag=\"TRUE\"/>", "b"},
        {"<TEXTEDIT id=\"a\" hasFocusFlag=\"TRUE\"/><OBJECT id=\"b\" focusFlag=\"TRUE\"/>", "b"},
        {"<TEXTEDIT id=\"a\" hasFocusFlag=\"TRUE\" focusFlag=\"FALSE\"/>", nullptr},
    };
    // Only what the document says: no serial numbers, no state beside the tree.
    const uint32_t flags = SAVE_SIMPLIFIED | SAVE_NO_SERIAL_NUMBERS | SAVE_NO_SCRIPTING_PERSISTENCE |
                           SAVE_NO_MOUSE_STATE | SAVE_NO_KEYBOARD_FOCUS;
    // A later claim takes the focus from an earlier one, whichever of the two flags makes it; in
    // the last case focusFlag="FALSE" gives back what hasFocusFlag took.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        zoom->Reset();
        ASSERT_TRUE(LoadText(document(c.body), false)) << Log();
        std::string first;
        zoom->Serialize(first, flags);
        const size_t focus = first.find("focusFlag=\"TRUE\"");
        if (c.holder) {
            ASSERT_NE(focus, std::string::npos) << first;
            // The first > after the flag closes the tag that carries it, and the search for the id
            // runs backwards from there. The holder b is the last element, so had a kept the flag,
            // b's id would lie behind that point and not be found.
            EXPECT_NE(first.rfind(std::string("id=\"") + c.holder + "\"", first.find('>', focus)), std::string::npos);
            EXPECT_EQ(first.find("focusFlag=\"TRUE\"", first.find('>', focus)), std::string::npos)
                << "one element holds the focus: " << first;
        } else {
            EXPECT_EQ(focus, std::string::npos) << first;
        }

        zoom->Reset();
        ASSERT_TRUE(LoadText(first, false)) << Log();
        std::string second;
        zoom->Serialize(second, flags);
        EXPECT_EQ(second, first);
    }
}

TEST_F(TextEditTest, AttributesReadBackInTheirForms)
{
    Load();
    ZTextEdit& field = Field("a");
    checkAttributeTable(*this, field,
                        {
                            {"echoMode", "Password", "password", false},
                            {"echoMode", "secret", "normal", false},
                            {"blinkEasing", "inoutquad", "INOUTQUAD", false},
                            {"blinkEasing", "jitter", "LINEAR", false},
                            {"cursorColor", "nothing", "#FFFFFFFF", false},
                            {"placeholderColor", "nothing", "#FFFFFFFF", false},
                            {"textVisualWidth", "12.5", "12.5", false},
                            {"length", "x", "10", true},
                            {"tabSpacesCount", "2", "2", false},
                            {"horizontalAlignment", "center", "hCenter", false},
                        },
                        [this] { return NewLog(); });
}

TEST_F(TextEditTest, ScriptMethodsEditTheTextAndRefuseAnEmptyGlyph)
{
    Load();
    // "hello" with " world" inserted at 5 is "hello world". The range ends are inclusive, so
    // removing 0 to 0 takes the h, and reading 0 to 3 gives the four letters "ello". Truncating to
    // 4 leaves "ello", and removing 3 to 3 leaves "ell".
    ASSERT_EQ(Run("local a = zoom:LookUpById('a') a.text = 'hello' a:InsertTextBlock(5, ' world') "
                  "a:RemoveTextBlock(0, 0) " +
                  Record("a.text, a:GetTextBlock(0, 3)") + " a:TruncateText(4) " + Record("a.text") +
                  " a:RemoveTextBlock(3, 3) " + Record("a.text")),
              ZOOM_RUN_OK)
        << Log();
    // No frame has run, so the record holds no a:changed.
    EXPECT_EQ(Seen(), "ello world ello ello ell");
    EXPECT_NE(Run("zoom:LookUpById('a'):InputGlyph('')"), ZOOM_RUN_OK);
    EXPECT_NE(Log().find("Not enough space"), std::string::npos) << Log();
}

TEST_F(TextEditTest, AFullFieldRefusesTypingInsteadOfLosingItsLastCharacter)
{
    Load("maximumLength=\"3\"");
    Press(10, 10);
    for (char c : std::string("abcd")) {
        Type(uint32_t(c));
        Frame();
    }
    EXPECT_EQ(Field("a").GetAttribute("text"), "abc");
}

TEST_F(TextEditTest, ADuplicateRunsTheCopiedEditingHandlers)
{
    Load();
    ZObject* copy = zoom->DuplicateObject(&Field("a"), true, true, &zoom->Root(), true);
    ASSERT_NE(dynamic_cast<ZTextEdit*>(copy), nullptr);
    // Set through the pointer, because the copy keeps the id "a" and the id no longer tells the
    // two apart.
    copy->SetAttribute("text", "copied");
    Frame();
    EXPECT_EQ(Seen(), "a:changed");
}

// The mask repeats the password character for each character of the text: whatever the lengths
// of the two, it is no longer than the longest text, built or shown.
TEST_F(TextEditTest, APasswordMaskIsNoLongerThanTheLongestText)
{
    const size_t longest = size_t(16) << 10;
    struct Case {
        const char* name;
        std::string character, text, extra;
        std::string shown; // empty: cut to the longest text
    };
    // Repeating in full would give 16384 x 16384 bytes, 268435456, in each of the last two cases.
    // The last one also lifts the field's own limit, so the bound cannot come from maximumLength.
    const Case cases[] = {
        {"a short mask", "#", "abc", "", "###"},
        {"a mask of several characters each", "<>", "abc", "", "<><><>"},
        {"the longest text and character", std::string(longest, '*'), std::string(longest, 'a'), "", ""},
        {"wide characters, no greatest length", std::string(longest / 4 * 4 / 4, '\0'), std::string(longest, 'a'),
         " maximumLength=\"2147483647\"", ""},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        // A leading zero byte marks the wide case: its 4096 zero bytes give way to 4096 characters
        // of four UTF-8 bytes each, 16384 bytes again.
        if (c.character[0] == '\0') {
            c.character.clear();
            for (size_t i = 0; i < longest / 4; ++i)
                c.character += "\xF0\x9D\x84\x9E";
        }
        zoom->Reset();
        ASSERT_TRUE(LoadText(document("<TEXTEDIT id=\"a\" width=\"700\" height=\"40\" echoMode=\"password\" "
                                      "passwordCharacter=\"" + c.character + "\" text=\"" + c.text + "\"" + c.extra + "/>"),
                             false))
            << Log();
        Frame();
        const std::string shown = Field("a").GetAttribute("displayText");
        if (!c.shown.empty()) {
            EXPECT_EQ(shown, c.shown + char(3));
        } else {
            EXPECT_GT(shown.size(), size_t(1));
            // One more for the end mark, char(3).
            EXPECT_LE(shown.size(), longest + 1);
        }
    }
}

} // namespace
