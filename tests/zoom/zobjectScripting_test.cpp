// The class ZObject as scripts see it: every method and property, with the shorter forms of
// the methods, and what scripts get for wrong calls and objects that are gone.
#include "ZoomFixture.h"

namespace {

// One check of either table below: the expression is evaluated as Lua and its text compared with
// expected. A row may also change an object, and the change stays for the rows after it, so
// moving, adding or dropping a row can alter what later rows must expect.
struct Row {
    // Serves only as a label in the failure message, so rows may share it, as the three SendEvent
    // rows do.
    const char* member;
    // Has to be a single expression, since the loops put it in parentheses. A row that must assign
    // first wraps its statements in a function and calls it on the spot, as in (function()
    // c.zOrder = 2 return c.zOrder end)().
    const char* expression; // Lua, in ZGlobalENV with p (parent) and c (child) set
    // The kind of number matters here: a Lua float prints as 10.0 and an integer as 2. The row for
    // x therefore expects 10.0, while a count taken with # expects 2 without a point.
    const char* expected;   // its tostring
};

// Rows run in order in one state; some use what earlier rows left.
const Row kRows[] = {
    {"__tostring", "tostring(c) == '[zObjectSerial#:' .. c.serialNumber .. ']'", "true"},
    {"Deserialized", "c:Deserialized()", "nil"},
    {"Update", "(function() c.x = 12 local before = c.renderX c:Update() return before .. ' ' .. c.renderX end)()",
     "10.0 12.0"},
    {"UpdateSelf", "(function() c.x = 10 c:UpdateSelf() c:UpdateSelf(false) return c.renderX end)()", "10.0"},
    {"SetEventHandler", "c:SetEventHandler('OnPing', 'lua', nil, 5, 'record(\"ping\") return true')", "true"},
    {"SendEvent", "c:SendEvent('OnPing')", "true"},
    {"SendEvent", "p:SendEvent('OnPing', 'broadcast')", "false"},
    {"SendEvent", "c:SendEvent('OnPing', 'UNICAST', 2, {{'n', 'NUMBER', 1}})", "true"},
    {"PostEvent", "c:PostEvent('OnPing', 'UNICAST', 0, 0.5)", "nil"},
    {"PostEvent", "c:PostEvent('OnPing')", "nil"},
    {"RemoveEventHandler", "c:RemoveEventHandler('OnPing')", "true"},
    {"GetAttribute", "c:GetAttribute('width') .. '|' .. c:GetAttribute('nothing') .. '|'", "20||"},
    {"SetAttribute", "(function() c:SetAttribute('kind', 'k2') return c:GetAttribute('kind') end)()", "k2"},
    {"IsAttribute", "c:IsAttribute('kind') and not c:IsAttribute('nothing')", "true"},
    {"IsActiveInHierarchy", "c:IsActiveInHierarchy()", "true"},
    {"IsVisibleInHierarchy", "c:IsVisibleInHierarchy()", "true"},
    {"IsCollidableInHierarchy", "c:IsCollidableInHierarchy()", "true"},
    {"IsEnabledInHierarchy", "c:IsEnabledInHierarchy()", "true"},
    {"IsStatusConfirmedInHierarchy", "c:IsStatusConfirmedInHierarchy(15)", "true"},
    {"IsPointInside", "c:IsPointInside(15, 8, false, false)", "true"},
    {"IsTouching", "c:IsTouching(p, false)", "true"},
    {"IsCenterInRadius", "c:IsCenterInRadius(20, 10, 0.5)", "true"},
    {"IsRayTouching", "c:IsRayTouching(0, 8, 0, 100, true)", "true"},
    {"SetKeyboardFocus", "(function() c:SetKeyboardFocus(true) return c.focusFlag end)()", "true"},
    {"SetKeyboardFocus", "(function() c:SetKeyboardFocus(false) return c.focusFlag end)()", "false"},
    {"NotifyUpdate", "c:NotifyUpdate()", "nil"},
    {"NotifyUpdateSelf", "c:NotifyUpdateSelf()", "nil"},
    {"FindByTag", "p:FindByTag('OBJECT', 0, 2) == p", "true"},
    {"FindAllByTag", "#p:FindAllByTag('OBJECT') .. ' ' .. #p:FindAllByTag('OBJECT', 0, 1)", "2 1"},
    {"FindById", "p:FindById('c') == c and p:FindById('c', 0, 1) == nil", "true"},
    {"FindAllById", "#p:FindAllById('none')", "0"},
    {"FindByAttribute", "p:FindByAttribute('kind', 'k2') == c", "true"},
    {"FindAllByAttribute", "p:FindAllByAttribute('kind', 'k2', 1)[1] == c", "true"},
    {"FindBySerialNumber", "p:FindBySerialNumber(c.serialNumber) == c", "true"},
    {"FindByPointInside", "p:FindByPointInside(15, 8, false) == c", "true"},
    {"FindByPointInside", "p:FindByPointInside(15, 8) == c", "true"},
    {"FindAllByPointInside", "#p:FindAllByPointInside(15, 8, false, true, 0, 0)", "2"},
    {"FindByTouching", "p:FindByTouching(c, false) == p", "true"},
    {"FindAllByTouching", "#p:FindAllByTouching(c, false)", "1"},
    {"FindByCenterInRadius", "p:FindByCenterInRadius(20, 10, 1) == c", "true"},
    {"FindAllByCenterInRadius", "#p:FindAllByCenterInRadius(20, 10, 1000)", "2"},
    {"FindByRaycast", "p:FindByRaycast(0, 8, 0, 100) == c", "true"},
    {"FindAllByRaycast", "#p:FindAllByRaycast(0, 8, 0, 100, false)", "0"},
    {"FindAllByEventHandler", "#p:FindAllByEventHandler('OnPing')", "0"},
    {"FindAll", "#p:FindAll() .. ' ' .. #p:FindAll(0, 1)", "2 1"},
    {"FindAllChildren", "p:FindAllChildren()[1] == c", "true"},
    {"FindAllParents", "#c:FindAllParents() .. ' ' .. tostring(c:FindAllParents(0, 1)[1] == p)", "2 true"},
    // As the Update row left them, with c at x 12.
    {"GetChildrenRectLeft", "p:GetChildrenRectLeft()", "12.0"},
    {"GetChildrenRectTop", "p:GetChildrenRectTop()", "5.0"},
    {"GetChildrenRectRight", "p:GetChildrenRectRight()", "32.0"},
    {"GetChildrenRectBottom", "p:GetChildrenRectBottom()", "15.0"},
    {"MapToWorld", "select(2, c:MapToWorld(1, 2)) .. ',' .. select(3, c:MapToWorld(1, 2))", "11.0,7.0"},
    {"MapFromWorld", "select(2, c:MapFromWorld(11, 7))", "1.0"},
    {"MapToScreen", "c:MapToScreen(0, 0)", "true"},
    {"MapFromScreen", "c:MapFromScreen(0, 0)", "true"},
    {"MapToParent", "select(3, c:MapToParent(0.1, 0))", "5.0"},
    {"MapToParent", "string.format('%.17g', select(2, zoom:FindAll(0, 1)[1]:MapToParent(0.1, 0)))",
     "0.10000000149011612"},
    {"MapFromParent", "select(2, c:MapFromParent(10, 0))", "0.0"},
    {"MapToObject", "(function() local ok, x, y = c:MapToObject(nil, 1, 2) return tostring(ok) .. ',' .. x .. ',' .. y end)()", "false,1.0,2.0"},
    {"MapFromObject", "select(2, p:MapFromObject(c, 0, 0))", "10.0"},
    {"parent", "c.parent == p and zoom:FindAll(0, 1)[1].parent == nil", "true"},
    {"children", "#c.children .. ' ' .. tostring(p.children[1] == c)", "0 true"},
    {"data", "(function() c.data = 'text' return c.data end)()", "text"},
    {"tag", "c.tag", "OBJECT"},
    {"serialNumber", "c.serialNumber > 0", "true"},
    {"id", "(function() c.id = 'c2' local found = zoom:LookUpById('c2') == c c.id = 'c' return found end)()", "true"},
    {"activeFlag", "(function() c.activeFlag = false local f = c.activeFlag c.activeFlag = true return f end)()",
     "false"},
    {"visibleFlag", "c.visibleFlag", "true"},
    {"collidableFlag", "c.collidableFlag", "true"},
    {"enabledFlag", "c.enabledFlag", "true"},
    {"focusFlag", "c.focusFlag", "false"},
    {"x", "c.x", "10.0"},
    {"y", "(function() c.y = 6 return c.y .. ' ' .. tostring(c.explicitYFlag) end)()", "6.0 true"},
    {"width", "p.width .. ' ' .. zoom:FindAll(0, 1)[1].width", "100.0 799.0"},
    {"height", "c.height", "10.0"},
    {"renderX", "c.renderX", "10.0"},
    {"renderY", "c.renderY", "5.0"},
    {"renderWidth", "c.renderWidth", "20.0"},
    {"renderHeight", "c.renderHeight", "10.0"},
    {"explicitXFlag", "(function() c.explicitXFlag = false return c.explicitX .. ' ' .. c.x end)()", "0.0 0.0"},
    {"explicitX", "(function() c.explicitX = 10 return c.explicitXFlag end)()", "true"},
    {"explicitYFlag", "c.explicitYFlag", "true"},
    {"explicitY", "c.explicitY", "6.0"},
    {"explicitWidthFlag", "c.explicitWidthFlag", "true"},
    {"explicitWidth", "c.explicitWidth", "20.0"},
    {"explicitHeightFlag", "c.explicitHeightFlag", "true"},
    {"explicitHeight", "c.explicitHeight", "10.0"},
    {"baseline", "(function() c.baseline = 3 return c.baseline end)()", "3.0"},
    {"implicitWidth", "(function() c.implicitWidth = 7 return c.implicitWidth end)()", "7.0"},
    {"implicitHeight", "c.implicitHeight", "0.0"},
    {"overrideImplicitDimensionsFlag", "c.overrideImplicitDimensionsFlag", "false"},
    {"overrideImplicitWidth", "c.overrideImplicitWidth", "0.0"},
    {"overrideImplicitHeight", "c.overrideImplicitHeight", "0.0"},
    {"zOrder", "(function() c.zOrder = 2 return c.zOrder end)()", "2.0"},
    {"r", "c.r", "1.0"},
    {"g", "c.g", "1.0"},
    {"b", "c.b", "1.0"},
    {"a", "(function() c.a = 0.5 return c.a end)()", "0.5"},
    {"transformOrigin", "(function() c.transformOrigin = 'TOPLEFT' return c.transformOrigin end)()", "topLeft"},
    {"scaleX", "c.scaleX", "1.0"},
    {"scaleY", "c.scaleY", "1.0"},
    {"rotation", "c.rotation", "0.0"},
    {"translateX", "c.translateX", "0.0"},
    {"translateY", "c.translateY", "0.0"},
    {"anchorsRelativeWidth", "(function() c.anchorsRelativeWidth = '50%' return c.anchorsRelativeWidth end)()", "50%"},
    {"anchorsRelativeHeight", "c.anchorsRelativeHeight", ""},
    {"anchorsTop", "(function() c.anchorsTop = 'top' return c.anchorsTop end)()", "top"},
    {"anchorsBottom", "c.anchorsBottom", ""},
    {"anchorsLeft", "c.anchorsLeft", ""},
    {"anchorsRight", "c.anchorsRight", ""},
    {"anchorsHorizontalCenter", "c.anchorsHorizontalCenter", ""},
    {"anchorsVerticalCenter", "c.anchorsVerticalCenter", ""},
    {"anchorsBaseline", "c.anchorsBaseline", ""},
    {"anchorsFillFlag",
     "(function() c.anchorsFillFlag = true return c:GetAttribute('anchorsFillFlag') .. ' ' .. tostring(c.anchorsFillFlag) end)()",
     "TRUE true"},
    {"anchorsCenterInFlag", "c.anchorsCenterInFlag", "false"},
    {"anchorsMargins", "(function() c.anchorsMargins = '4' return c.anchorsMargins end)()", "4"},
    {"anchorsTopMargin", "c.anchorsTopMargin", ""},
    {"anchorsBottomMargin", "c.anchorsBottomMargin", ""},
    {"anchorsLeftMargin", "c.anchorsLeftMargin", ""},
    {"anchorsRightMargin", "c.anchorsRightMargin", ""},
    {"anchorsHorizontalCenterOffset", "c.anchorsHorizontalCenterOffset", ""},
    {"anchorsVerticalCenterOffset", "c.anchorsVerticalCenterOffset", ""},
    {"clipFlag", "c.clipFlag", "false"},
    {"colliderType", "(function() c.colliderType = 'circle' return c.colliderType end)()", "circle"},
    {"colliderPolygonCurveTolerance", "c.colliderPolygonCurveTolerance", "5"},
    {"colliderPolygon", "c.colliderPolygon", ""},
    {"colliderCircleRadius", "c.colliderCircleRadius", "0.0"},
    {"colliderBoxWidth", "c.colliderBoxWidth", "0.0"},
    {"colliderBoxHeight", "c.colliderBoxHeight", "0.0"},
    {"ignoreLayoutFlag", "(function() c.ignoreLayoutFlag = true return tostring(c.clipFlag) end)()", "false"},
};

} // namespace

// Walks kRows in one script state. The Update row moves c to x 12 and updates it, which gives p a
// children rectangle from 12 to 12 + 20 = 32. The UpdateSelf row then returns c to 10 but leaves
// that rectangle as it was, so the GetChildrenRect rows expect 12.0 and 32.0 while x expects 10.0.
// Likewise y is set to 6 with no update after it, and renderY still reads 5.0.
TEST_F(ZoomTest, ScriptsReachEveryMemberOfAnObject)
{
    // The geometry rows rest on these numbers. c covers x 10 to 30 and y 5 to 15, so its centre is
    // (20, 10), and the point (15, 8) lies in both c and p. With p at the origin, the point (1, 2)
    // of c is (10 + 1, 5 + 2) = (11, 7) in the world.
    ASSERT_TRUE(LoadText(document(R"(<OBJECT id="p" width="100" height="50">
        <OBJECT id="c" x="10" y="5" width="20" height="10" kind="k" colliderType="object"/></OBJECT>)")));
    // There is no local here: as globals, p and c outlive this Run and can be used by each Eval
    // that follows.
    ASSERT_EQ(Run("p = zoom:LookUpById('p') c = zoom:LookUpById('c')"), ZOOM_RUN_OK);
    // The parentheses cut a call down to its first result, as Lua does for any parenthesised call.
    // select(2, c:MapFromWorld(11, 7)) thus gives just x, 1.0, and c:MapToScreen(0, 0) just its
    // leading true. EXPECT lets the loop go on after a failed row, and the log is read only for a
    // row that fails.
    for (const Row& row : kRows)
        EXPECT_EQ(Eval(std::string("(") + row.expression + ")"), row.expected) << row.member << ": " << row.expression << "\n" << NewLog();
    // The handler on c records one ping for each of three sends: to c directly, by broadcast from
    // p, and to c with UNICAST and an argument. The two PostEvent rows add none, and the row after
    // them removes the handler.
    EXPECT_EQ(Seen(), "ping ping ping") << "the broadcast reached the child but was not taken";
}

TEST_F(ZoomTest, WrongCallsAndObjectsThatAreGoneAreScriptErrors)
{
    ASSERT_TRUE(LoadText(document(R"(<OBJECT id="p"/>)")));
    ASSERT_EQ(Run("p = zoom:LookUpById('p')"), ZOOM_RUN_OK);
    // The rows cover a number where a text belongs, which is not quietly converted; an argument
    // too many; nil for an object; an unknown dispatch mode; a keyword argument with a name but no
    // type or value, unlike the accepted {'n', 'NUMBER', 1}; a write to a property that can only
    // be read; and a text where a number belongs.
    const struct {
        const char* call;
        // A fragment to look for in the log, not the whole line, so the wording around it is free
        // to change.
        const char* message;
    } cases[] = {
        {"p:FindById(5)", "ZObject:FindById"},
        {"p:FindById('a', 0, 0, 0)", "ZObject:FindById"},
        {"p:IsTouching(nil, true)", "ZObject:IsTouching"},
        {"p:SendEvent('OnX', 'SIDEWAYS')", "unknown dispatch mode 'SIDEWAYS'"},
        {"p:SendEvent('OnX', 'UNICAST', 0, {{'n'}})", "keyword arguments"},
        {"p.renderX = 3", "read-only"},
        {"p.x = 'left'", "x"},
        {"zoom:CreateObject(7)", "Zoom:CreateObject"},
    };
    for (const auto& c : cases) {
        // Throws away what earlier cases logged, so that the fragment found below can only come
        // from this call.
        NewLog();
        EXPECT_EQ(Run(c.call), ZOOM_RUN_ERROR) << c.call;
        EXPECT_NE(NewLog().find(c.message), std::string::npos) << c.call;
    }
    // The script's global p is not reset by this, so the calls below go through a reference with
    // no object behind it.
    zoom->DestroyObject(&Object("p"), 0);
    NewLog();
    // Reading a property must fail rather than give nil, so a script that holds on to a destroyed
    // object learns of it at once.
    EXPECT_EQ(Run("local x = p.renderX"), ZOOM_RUN_ERROR);
    EXPECT_NE(NewLog().find("no longer exists"), std::string::npos);
    EXPECT_EQ(Run("p:Update()"), ZOOM_RUN_ERROR);
}

namespace {

// The members the image and gradient classes add; i is an image, g a gradient, s a scene.
const Row kClassRows[] = {
    {"ZImage.source", "(function() i.source = 'bank://icons/x' return i.source end)()", "bank://icons/x"},
    {"ZImage.imageCacheBank", "(function() i.imageCacheBank = -2.7 return i.imageCacheBank end)()", "-2"},
    {"ZImage.mirrorFlag", "(function() i.mirrorFlag = true return i.mirrorFlag end)()", "true"},
    {"ZImage.flipFlag", "i.flipFlag", "false"},
    {"ZImage.texFilterStyle", "(function() i.texFilterStyle = 'LINEAR' return i.texFilterStyle end)()", "linear"},
    {"ZImage.blitStyle", "i.blitStyle", "normal"},
    {"ZImage.fillMode", "(function() i.fillMode = 'tile' return i.fillMode end)()", "tile"},
    {"ZImage.color", "(function() i.color = 'blue' return i.color end)()", "#0000FFFF"},
    {"ZImage.borderHorizontalTileMode", "i.borderHorizontalTileMode", "stretch"},
    {"ZImage.borderVerticalTileMode", "(function() i.borderVerticalTileMode = 'repeat' return i.borderVerticalTileMode end)()", "repeat"},
    {"ZImage.borderLeft", "(function() i.borderLeft = '4' return i.borderLeft end)()", "4"},
    {"ZImage.borderTop", "i.borderTop", ""},
    {"ZImage.borderRight", "i.borderRight", ""},
    {"ZImage.borderBottom", "(function() i.borderBottom = 'low' return i.borderBottom end)()", ""},
    {"ZImage as ZObject", "i.renderWidth", "12.0"},
    {"ZGradient.color", "(function() g.color = 'red' return g.color end)()", "#FF0000FF"},
    {"ZGradient.gradient", "(function() g.gradient = \"position:1;color:'lime'\" return g.gradient end)()",
     "[position:1; color:'#00FF00FF']"},
    {"ZGradient.orientation", "(function() g.orientation = 2 return g.orientation end)()", "2"},
    {"ZScene as ZObject", "s:GetAttribute('height')", "7"},
};

} // namespace

// Some rows read back something other than what they set: 'blue' returns as #0000FFFF with full
// alpha added, 'LINEAR' as linear, and 'lime' as #00FF00FF in a bracketed gradient. imageCacheBank
// drops the fraction of -2.7 and gives -2, where rounding down would give -3. borderBottom takes
// 'low' without an error but reads back empty.
TEST_F(ZoomTest, ScriptsReachEveryMemberOfTheImageGradientAndSceneClasses)
{
    // The sizes serve the rows that use ZObject members on the derived classes: width 12 is read
    // as the number 12.0 through i.renderWidth, and height 7 as the text 7 through GetAttribute.
    ASSERT_TRUE(LoadText(document(R"(<IMAGE id="i" width="12"/><GRADIENT id="g"/><SCENE id="s" height="7"/>)")));
    zoom->Update(0.004, 0.004);
    ASSERT_EQ(Run("i = zoom:LookUpById('i') g = zoom:LookUpById('g') s = zoom:LookUpById('s')"), ZOOM_RUN_OK);
    for (const Row& row : kClassRows)
        EXPECT_EQ(Eval(std::string("(") + row.expression + ")"), row.expected) << row.member << ": " << row.expression
                                                                              << "\n" << NewLog();

    // These values have the wrong type, unlike 'low' above, which is a text and is accepted: a
    // text for a flag or a number, a table for a text, and a boolean for the gradient. Lua works
    // out 5 > 4 first, so what is assigned is true.
    const struct {
        const char* call;
        const char* message;
    } wrong[] = {
        {"i.mirrorFlag = 'yes'", "mirrorFlag"},
        {"i.imageCacheBank = 'two'", "imageCacheBank"},
        {"i.source = {}", "source"},
        {"g.orientation = 'up'", "orientation"},
        {"g.gradient = 5 > 4", "gradient"},
    };
    for (const auto& c : wrong) {
        NewLog();
        EXPECT_EQ(Run(c.call), ZOOM_RUN_ERROR) << c.call;
        // The log must name the property, so that a script's writer can tell which assignment
        // failed.
        EXPECT_NE(NewLog().find(c.message), std::string::npos) << c.call;
    }
}
