// The built-in language definitions and palettes of the text editor widget.
#include "TextEditor.h"

#include <cctype>
#include <cstring>

namespace {

using PaletteIndex = TextEditor::PaletteIndex;

// Letters and the underscore begin a word; digits do not, so 2d splits into the number 2 and the
// word d. The cast to unsigned char is needed because the ctype functions are undefined for
// negative values, which a plain char can hold for bytes of 128 and up, as in UTF-8 text.
bool isWordStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

// Same rule as isWordStart with digits added, so vec2 stays one word once its first letter has
// been accepted.
bool isWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// A quoted text up to its closing quote (a backslash escapes the next character), or to the
// end of the line when it is not closed.
const char* quoted(const char* p, const char* end)
{
    // The opening quote is remembered because only the same character closes the text: in "it's"
    // the apostrophe is passed over. The caller must hand in p on a quote.
    const char quote = *p++;
    // An escape skips two characters, so an escaped quote does not close the text. A backslash
    // that is the very last character skips one only, which keeps p from running past end.
    while (p < end && *p != quote)
        p += *p == '\\' && p + 1 < end ? 2 : 1;
    return p < end ? p + 1 : end;
}

// Returns the end of the number at p, which readCommonToken has already checked with startsNumber.
// A sign in front is not part of it and is read as punctuation. For 1.5e-3f the steps take 1.5,
// then e, then the minus, then 3, then the suffix f.
const char* number(const char* p, const char* end)
{
    // Needs at least one character after the x. A bare 0x at the end of the line goes the decimal
    // way, which takes the 0 and leaves x to be read as a word.
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        while (p < end && std::isxdigit(static_cast<unsigned char>(*p)))
            ++p;
    } else {
        // Dots are taken as freely as digits, so 1.2.3 is coloured as one number; this is a
        // scanner for colours and checks no grammar.
        while (p < end && (std::isdigit(static_cast<unsigned char>(*p)) || *p == '.'))
            ++p;
        // The exponent belongs to the decimal branch only. In a hexadecimal number e is a digit,
        // so 0x1e+2 ends after 0x1e and the plus is punctuation.
        if (p < end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < end && (*p == '+' || *p == '-'))
                ++p;
            while (p < end && std::isdigit(static_cast<unsigned char>(*p)))
                ++p;
        }
    }
    while (p < end && std::strchr("uUlLfF", *p))
        ++p;
    return p;
}

// A dot counts only with a digit right behind it: .5 is a number, while the dot in a.b is
// punctuation. Reads *p unchecked, so p must lie before end.
bool startsNumber(const char* p, const char* end)
{
    return std::isdigit(static_cast<unsigned char>(*p)) ||
           (*p == '.' && p + 1 < end && std::isdigit(static_cast<unsigned char>(p[1])));
}

// Words, numbers, quoted texts and punctuation; `charQuote` tells how '...' is coloured.
bool readCommonToken(const char* p, const char* end, const char** tokenEnd, PaletteIndex* color,
                     PaletteIndex charQuote, const char* wordExtras)
{
    // Words come first and take every word character that follows, so digits inside a name never
    // reach the number test. A word is reported as Identifier here, whether or not it is in the
    // keyword list.
    if (isWordStart(*p)) {
        const char* q = p + 1;
        // wordExtras are further characters allowed after the first one. The test for a zero
        // character is needed because strchr also finds the terminator of its list, so a zero byte
        // in the text would otherwise count as part of the word.
        while (q < end && (isWordChar(*q) || (*q && std::strchr(wordExtras, *q))))
            ++q;
        *tokenEnd = q;
        *color = PaletteIndex::Identifier;
        return true;
    }
    // Has to precede the punctuation test, since the dot is in that list too and .5 would lose its
    // dot.
    if (startsNumber(p, end)) {
        *tokenEnd = number(p, end);
        *color = PaletteIndex::Number;
        return true;
    }
    // Double quotes give String in each language; only the single quote follows charQuote, which
    // is CharLiteral for the C family and String for scripts and XML.
    if (*p == '"' || *p == '\'') {
        *tokenEnd = quoted(p, end);
        *color = *p == '"' ? PaletteIndex::String : charQuote;
        return true;
    }
    // Punctuation is taken one character at a time, so an operator such as += makes two tokens of
    // the same colour.
    if (std::strchr("[]{}!%^&*()-+=~|<>?:/;,.@#$\\", *p)) {
        *tokenEnd = p + 1;
        *color = PaletteIndex::Punctuation;
        return true;
    }
    // Blanks and bytes outside these groups give no token; tokenEnd and color are then left unset,
    // so the caller has to test the result before using them.
    return false;
}

bool readCToken(const char* p, const char* end, const char** tokenEnd, PaletteIndex* color)
{
    return readCommonToken(p, end, tokenEnd, color, PaletteIndex::CharLiteral, "");
}

// Lua and SQL use single quotes for whole strings, so both kinds of quote get the String colour.
// The doubled quote of SQL needs no rule of its own: 'it''s' reads as the two strings 'it' and 's'
// side by side, with no gap in the colour.
bool readScriptToken(const char* p, const char* end, const char** tokenEnd, PaletteIndex* color)
{
    return readCommonToken(p, end, tokenEnd, color, PaletteIndex::String, "");
}

bool readXmlToken(const char* p, const char* end, const char** tokenEnd, PaletteIndex* color)
{
    // An entity such as &amp; becomes one token from the ampersand through the semicolon. When the
    // semicolon is absent the token stops after the word characters, so &amp followed by a blank
    // colours four characters.
    if (*p == '&') {
        const char* q = p + 1;
        while (q < end && *q != ';' && isWordChar(*q))
            ++q;
        *tokenEnd = q < end && *q == ';' ? q + 1 : q;
        *color = PaletteIndex::CharLiteral;
        return true;
    }
    // The extras keep XML names whole: xs:element and my-tag.v2 are one word each. They count only
    // after the first character, so the hyphen in -a is still punctuation.
    return readCommonToken(p, end, tokenEnd, color, PaletteIndex::String, "-:.");
}

// Splits a blank-separated list into a set. Order and repeats in the list have no effect, so a
// word may be added at any place.
std::set<std::string> words(const char* list)
{
    std::set<std::string> result;
    std::string word;
    for (const char* p = list;; ++p) {
        // The terminating zero is handled as one more separator, otherwise the last word of the
        // list would be lost. The test for an empty word lets several blanks in a row pass without
        // storing an empty entry.
        if (*p == ' ' || *p == '\0') {
            if (!word.empty())
                result.insert(word);
            word.clear();
            if (!*p)
                break;
        } else {
            word += *p;
        }
    }
    return result;
}

// The common base for the C family, Lua and SQL: word lists plus C comment marks and the C token
// reader. Fields not set here keep the defaults of LanguageDefinition. Lua and SQL call this first
// and then replace what differs, so a new field set here reaches them too.
TextEditor::LanguageDefinition cStyle(const char* name, const char* keywords, const char* identifiers)
{
    TextEditor::LanguageDefinition d;
    d.name = name;
    d.keywords = words(keywords);
    d.identifiers = words(identifiers);
    d.commentStart = "/*";
    d.commentEnd = "*/";
    d.singleLineComment = "//";
    d.readToken = readCToken;
    return d;
}

// The compiler joins the pieces of each list below into one string, so each piece but the last
// must end in a blank. Without it the end of one piece and the start of the next would merge, here
// into longregister, and both words would lose their colour.
constexpr const char* kCKeywords =
    "auto break case char const continue default do double else enum extern float for goto if inline int long "
    "register restrict return short signed sizeof static struct switch typedef union unsigned void volatile while "
    "_Bool _Complex _Imaginary";
constexpr const char* kCppKeywords =
    "alignas alignof and asm auto bool break case catch char char8_t char16_t char32_t class concept const "
    "consteval constexpr constinit const_cast continue co_await co_return co_yield decltype default delete do "
    "double dynamic_cast else enum explicit export extern false float for friend goto if inline int long mutable "
    "namespace new noexcept not nullptr operator or private protected public register reinterpret_cast requires "
    "return short signed sizeof static static_assert static_cast struct switch template this thread_local throw "
    "true try typedef typeid typename union unsigned using virtual void volatile wchar_t while xor";
constexpr const char* kCFunctions =
    "abort abs atof atoi calloc exit fclose fopen fprintf fread free fwrite getchar malloc memcpy memmove memset "
    "printf putchar puts qsort rand realloc snprintf sprintf sqrt srand strcat strchr strcmp strcpy strlen "
    "strncmp strncpy strstr";
// Holds library names rather than language words: std, string or printf go into identifiers and
// stay apart from the keywords, as kCFunctions does for C.
constexpr const char* kCppIdentifiers =
    "std string vector map set unique_ptr shared_ptr make_unique make_shared move size_t cout cerr endl "
    "printf malloc free memcpy memset strlen";
constexpr const char* kGlslKeywords =
    "attribute break bvec2 bvec3 bvec4 const continue discard do else false float for highp if in inout int "
    "invariant ivec2 ivec3 ivec4 lowp mat2 mat3 mat4 mediump out precision return sampler2D samplerCube struct "
    "true uniform varying vec2 vec3 vec4 void while layout uint uvec2 uvec3 uvec4 flat smooth";
constexpr const char* kGlslFunctions =
    "abs acos asin atan ceil clamp cos cross degrees distance dot exp exp2 faceforward floor fract inversesqrt "
    "length log log2 max min mix mod normalize pow radians reflect refract sign sin smoothstep sqrt step tan "
    "texture2D textureCube texture";
constexpr const char* kHlslKeywords =
    "bool break buffer cbuffer class compile const continue discard do double else extern false float float2 "
    "float3 float4 float2x2 float3x3 float4x4 for half half2 half3 half4 if in inline inout int int2 int3 int4 "
    "matrix out register return sampler SamplerState static struct switch technique texture Texture2D true "
    "typedef uniform uint vector void volatile while";
constexpr const char* kHlslFunctions =
    "abs acos all any asin atan atan2 ceil clamp clip cos cosh cross ddx ddy degrees determinant distance dot exp "
    "exp2 floor fmod frac lerp length log log2 max min mul normalize pow radians reflect refract round rsqrt "
    "saturate sign sin sincos sinh smoothstep sqrt step tan tanh tex2D";
constexpr const char* kLuaKeywords =
    "and break do else elseif end false for function goto if in local nil not or repeat return then true until "
    "while";
constexpr const char* kLuaFunctions =
    "assert collectgarbage error getmetatable ipairs load next pairs pcall print rawequal rawget rawlen rawset "
    "require select setmetatable tonumber tostring type xpcall coroutine debug io math os package string table "
    "utf8";
// The SQL lists are written in capitals, and SQL() marks its definition as not case sensitive.
// Keep new words in capitals as well, so that the lists hold a single form.
constexpr const char* kSqlKeywords =
    "ADD ALL ALTER AND ANY AS ASC BEGIN BETWEEN BY CASE CHECK COLUMN COMMIT CONSTRAINT CREATE CROSS DATABASE "
    "DEFAULT DELETE DESC DISTINCT DROP ELSE END EXISTS FOREIGN FROM FULL GROUP HAVING IN INDEX INNER INSERT INTO "
    "IS JOIN KEY LEFT LIKE LIMIT NOT NULL ON OR ORDER OUTER PRIMARY REFERENCES RIGHT ROLLBACK SELECT SET TABLE "
    "THEN TRANSACTION TRIGGER UNION UNIQUE UPDATE VALUES VIEW WHEN WHERE WITH";
constexpr const char* kSqlFunctions =
    "ABS AVG CAST COALESCE COUNT DATE IFNULL LENGTH LOWER MAX MIN NOW REPLACE ROUND SUBSTR SUM TRIM UPPER";

} // namespace

// The local static is built on the first call and lives until the program ends, so the returned
// reference stays valid and later calls cost nothing. The other languages work the same way.
// languageMenu stores these functions in a table of pointers, so they must all keep this
// signature.
const TextEditor::LanguageDefinition& TextEditor::LanguageDefinition::CPlusPlus()
{
    static const LanguageDefinition d = cStyle("C++", kCppKeywords, kCppIdentifiers);
    return d;
}

const TextEditor::LanguageDefinition& TextEditor::LanguageDefinition::C()
{
    static const LanguageDefinition d = cStyle("C", kCKeywords, kCFunctions);
    return d;
}

const TextEditor::LanguageDefinition& TextEditor::LanguageDefinition::GLSL()
{
    static const LanguageDefinition d = cStyle("GLSL", kGlslKeywords, kGlslFunctions);
    return d;
}

const TextEditor::LanguageDefinition& TextEditor::LanguageDefinition::HLSL()
{
    static const LanguageDefinition d = cStyle("HLSL", kHlslKeywords, kHlslFunctions);
    return d;
}

const TextEditor::LanguageDefinition& TextEditor::LanguageDefinition::Lua()
{
    // A lambda builds the value, so the object can be changed step by step and still end up as a
    // const static that is initialised once.
    static const LanguageDefinition d = [] {
        LanguageDefinition lua = cStyle("Lua", kLuaKeywords, kLuaFunctions);
        // The block opener begins with the line comment mark --, so a search for both has to try
        // the longer one first, or --[[ would be taken for a comment of one line.
        lua.commentStart = "--[[";
        lua.commentEnd = "]]";
        lua.singleLineComment = "--";
        // In Lua # is the length operator and starts no directive, so the default preprocessor
        // character is replaced.
        lua.preprocessorChar = '\0';
        lua.readToken = readScriptToken;
        return lua;
    }();
    return d;
}

const TextEditor::LanguageDefinition& TextEditor::LanguageDefinition::SQL()
{
    static const LanguageDefinition d = [] {
        LanguageDefinition sql = cStyle("SQL", kSqlKeywords, kSqlFunctions);
        sql.singleLineComment = "--";
        sql.preprocessorChar = '\0';
        sql.caseSensitive = false;
        sql.readToken = readScriptToken;
        return sql;
    }();
    return d;
}

const TextEditor::LanguageDefinition& TextEditor::LanguageDefinition::XML()
{
    static const LanguageDefinition d = [] {
        // Starts from an empty definition instead of cStyle, because XML has no keyword list and
        // no // comment; a URL in an attribute must not turn into a comment.
        LanguageDefinition xml;
        xml.name = "XML";
        xml.commentStart = "<!--";
        xml.commentEnd = "-->";
        xml.preprocessorChar = '\0';
        xml.readToken = readXmlToken;
        return xml;
    }();
    return d;
}

namespace {

// Packs a colour with red in the lowest byte and alpha in the highest, the default layout of
// ImGui: rgba(86, 156, 214) gives 0xFFD69C56. The parts are not masked, so a value above 255 would
// spill into the next channel.
constexpr uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255)
{
    return a << 24 | b << 16 | g << 8 | r;
}

} // namespace

// In the order of PaletteIndex.
const TextEditor::Palette& TextEditor::GetDarkPalette()
{
    // A colour is found by its position alone, so a new PaletteIndex needs an entry at the same
    // place in all three palettes. The three entries with a fourth argument are translucent; the
    // rest are opaque through the default of 255.
    static const Palette p = {
        rgba(220, 220, 220), rgba(86, 156, 214),  rgba(181, 206, 168),     rgba(214, 157, 133),  rgba(224, 180, 150),
        rgba(200, 200, 200), rgba(190, 140, 230), rgba(220, 220, 220),     rgba(78, 201, 176),   rgba(106, 153, 85),
        rgba(96, 139, 78),   rgba(30, 30, 30),    rgba(224, 224, 224),     rgba(38, 79, 120, 200), rgba(120, 144, 156),
        rgba(255, 255, 255, 20), rgba(160, 160, 160, 64), rgba(90, 90, 90),
    };
    return p;
}

const TextEditor::Palette& TextEditor::GetLightPalette()
{
    // Matches the dark palette place by place: the twelfth colour is nearly black there and nearly
    // white here. Changing one of them usually means checking the text colours against it again.
    static const Palette p = {
        rgba(20, 20, 20),   rgba(0, 0, 200),    rgba(9, 134, 88),    rgba(163, 21, 21),     rgba(112, 64, 48),
        rgba(0, 0, 0),      rgba(110, 100, 40), rgba(32, 32, 32),    rgba(38, 127, 153),    rgba(0, 128, 0),
        rgba(0, 110, 0),    rgba(250, 250, 250), rgba(0, 0, 0),      rgba(173, 214, 255, 200), rgba(0, 80, 120),
        rgba(0, 0, 0, 16),  rgba(0, 0, 0, 64),  rgba(190, 190, 190),
    };
    return p;
}

const TextEditor::Palette& TextEditor::GetRetroBluePalette()
{
    static const Palette p = {
        rgba(255, 255, 0),  rgba(0, 255, 255),  rgba(0, 255, 0),     rgba(0, 160, 160),     rgba(0, 160, 160),
        rgba(255, 255, 255), rgba(0, 160, 0),   rgba(255, 255, 0),   rgba(255, 255, 255),   rgba(160, 160, 160),
        rgba(128, 128, 128), rgba(0, 0, 128),   rgba(255, 128, 0),   rgba(0, 255, 255, 128), rgba(0, 160, 160),
        rgba(0, 0, 0, 64),  rgba(0, 0, 0, 128), rgba(0, 128, 255),
    };
    return p;
}
