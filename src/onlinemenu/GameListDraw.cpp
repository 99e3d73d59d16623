// The drawing of the game list: its header, the rows of the match list, the refresh control,
// the account box with the toolbar and the details panel of the selected match.
#include "GameListView.h"

#include "OnlineMenu.h"
#include "onlineViewCommon.h"

#include "art/GameFonts.h"
#include "common/art/commonSheets.h"
#include "game/view/gameViewArt.h"
#include "game/view/interfaceDrawing.h"
#include "graphics/banks/SpriteSheet.h"
#include "graphics/gles/cp_3d.h"
#include "graphics/images/Image.h"
#include "graphics/vector/vprimitives.h"
#include "platform/cp_app.h"
#include "platform/cp_time.h"
#include "text/fonts/TTFont.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kNameLeft = 147.19354838709677;
constexpr int kPanelLeft = 450, kPanelTop = 117, kPanelRight = 767, kPanelBottom = 353;
// The details panel's inner box, to which all its texts are clipped.
constexpr int kInnerLeft = 460, kInnerTop = 194, kInnerRight = 758, kInnerBottom = 344;
constexpr int kDetailCentre = 609;
constexpr double kFrameAlpha = 48 / 255.0;

// Draws nothing for a null image, so callers may pass art that was not found.
void drawImage(Image* image, double x, double y, double scale = 1, double alpha = 1)
{
    if (image)
        image->Draw(x, y, 0, scale, scale, 1, 1, 1, alpha);
}

// Text whose middle lies on y.
void drawCentredOn(AFont& font, int x, double y, const char* text)
{
    font.Draw(x, int(y - lineHeight(font) / 2), text);
}

// Sets a shared font to a known state before use. Justification 0 puts x at the left edge of the
// text, 1 at the right edge and 2 in the middle. The reset comes first, so a transform or clipping
// has to be set again after each call.
void setUpFont(AFont& font, int justification)
{
    font.ResetDrawState();
    font.SetColorCodes(true);
    font.SetColorCodeColor('z', 0, 0.5, 1);
    // The match id's grey, light enough to read on the details' dark inner box.
    font.SetColorCodeColor('d', 0.72, 0.72, 0.72);
    font.SetJustification(justification);
}

} // namespace

// Paints from back to front: the list comes before the scroll arrows and selection marks that lie
// over it, and the account box before the tool buttons that stand in it.
void GameListView::Draw()
{
    cp_assertGameThread("GameListView::Draw");
    cp_3d_setTextureFilter(0);
    drawHeader();
    list.Draw();
    // One picture serves both arrows, turned to 270 at the top and 90 at the bottom. Each shows
    // only while the list can scroll that way, with an opacity taken from the animator.
    if (offscreenArrow && list.CanScrollBack())
        offscreenArrow->Draw(403, 127, 270, 0.35, 0.5, 1, 1, 1, arrowAnimator.GetValue(11));
    if (offscreenArrow && list.CanScrollForward())
        offscreenArrow->Draw(403, 343, 90, 0.35, 0.5, 1, 1, 1, arrowAnimator.GetValue(11));
    drawImage(rightSelection, 31, 235);
    drawImage(leftSelection, 420, 235);
    drawRefresh();

    const GameFonts fonts = getGameFonts();
    AFont& small = fonts.font11;
    setUpFont(small, 2);
    small.Draw(229, 435 - int(lineHeight(small) / 2), "Invite a friend to an online match");
    small.Draw(229, 453 - int(lineHeight(small) / 2), "or challenge a random opponent");
    drawAccountBox();
    backButton.Draw(0);
    newGameButton.Draw(0);
    for (const ViewButton& button : toolButtons)
        button.Draw(0);
    drawDetails();
}

void GameListView::drawHeader()
{
    const GameFonts fonts = getGameFonts();
    AFont& title = fonts.font20;
    const double alpha = headerAnimator.GetValue(11);
    setUpFont(title, 2);
    // Must follow setUpFont, whose reset would otherwise undo the fade.
    title.SetTransform(0, 1, 1, alpha);
    title.Draw(400, 30 - int(lineHeight(title) / 2), "Play Online");
    if (headerIcon) {
        // The title is centred on 400, so half its width gives its left edge. With a title 120
        // wide and an icon 40 wide, the edge is 340 and the icon's middle 340 - 15 - 6 = 319,
        // which leaves a gap of 6.
        const double left = 400 - title.StringWidth("Play Online") / 2;
        headerIcon->Draw(left - designWidthOf(headerIcon) * 0.75 / 2 - 6, 30, 0, 0.75, 0.75, 1, 1, 1, alpha);
    }

    AFont& name = fonts.font20;
    setUpFont(name, 0);
    // The header is stacked upwards from the list: the name ends 5 units above the list's top, and
    // the caption stands 2 units above the name.
    const int nameTop = int(kGameListTop - name.MaxCharacterHeight(false) - 5);
    drawFittedUserName(name, 276, 35, nameTop, localName(), localOnlineColour());
    AFont& small = fonts.font11;
    setUpFont(small, 0);
    small.Draw(35, int(nameTop - lineHeight(small) - 2), "Current Games for:");
}

void GameListView::drawRefresh()
{
    const bool cooling = refreshCooldown > 0;
    // The box fades back in as the cooldown runs out: 3 gives an opacity of 0, 1.5 gives 0.125 and
    // 0 the full 0.25. The formula expects a cooldown of at most 3, since a larger one would turn
    // the opacity negative.
    const double boxAlpha = cooling ? 0.25 * (1 - refreshCooldown / 3) : 0.25;
    fillDesignRect(refreshBox[0], refreshBox[1], refreshBox[2], refreshBox[3], 1, 1, 1, boxAlpha);
    refreshButton.Draw(0);
    AFont& small = getGameFonts().font11;
    setUpFont(small, 0);
    small.SetTransform(0, 1, 1, refreshButton.IsPassive() ? 0.2 : 1);
    drawCentredOn(small, refreshButton.GetX() + 15, refreshButton.GetY(), "Refresh");
}

void GameListView::drawAccountBox()
{
    AFont& small = getGameFonts().font11;
    setUpFont(small, 0);
    const double captionWidth = small.StringWidth("Online Account:");
    // The last two x values enclose the caption with 7 units on either side: a caption 90 wide
    // that starts at 512 gives 505 and 609.
    drawTitledFrame(350, 369, 767, 465, 512 - 7, 512 + captionWidth + 7, kFrameAlpha);
    drawCentredOn(small, 512, 367, "Online Account:");
    if (inviteFilterOn) {
        const SpriteSheet& sheet = getCommonNativeSheet();
        // This call takes screen coordinates, unlike the neighbouring ones in design units, so the
        // sheet converts them. The length of 25 is the difference of two converted points, which
        // cancels any offset of the screen's origin. It is drawn before the labels, which would
        // otherwise be covered.
        drawRoundedRect(nullptr, 10, true, false, 1, sheet.ToScreenX(360), sheet.ToScreenY(383), sheet.ToScreenX(552),
                        sheet.ToScreenY(458), sheet.ToScreenX(25) - sheet.ToScreenX(0), 128 / 255.0, 128 / 255.0, 128 / 255.0,
                        128 / 255.0);
    }
    // The order must match the indexes of toolButtons, as each label is placed under the button
    // with the same index.
    const char* labels[TOOL_BUTTONS] = {"Invite Filter", "Friends", "Acct. Management", "Logout"};
    setUpFont(small, 2);
    for (int i = 0; i < TOOL_BUTTONS; ++i) {
        const int x = toolButtons[i].GetX() - (i == TOOL_LOGOUT ? 5 : 0);
        drawCentredOn(small, x, toolButtons[i].GetY() + 30, labels[i]);
    }
    // The badge appears only while the filter hides something, and its number stops at 99: 150
    // hidden invitations show as 99.
    if (inviteFilterOn && hiddenInviteCount > 0)
        drawNumberBadge(456, 383, std::min(hiddenInviteCount, 99), 0xff00ff00u, &small, 0, 0.7);
}

// Draws one row around its middle y, over a band 56 units high whose grey alternates with the row
// number. The horizontal places are fixed, so x is not needed.
void GameListView::drawRow(int row, int x, int y)
{
    (void)x;
    const double grey = (row % 2 == 0 ? 50 : 35) / 255.0;
    fillDesignRect(35, y - 28, 416, y + 28, grey, grey, grey, 1);
    AFont& small = getGameFonts().font11;
    setUpFont(small, 2);
    // The first condition that holds wins, so the server is not called unavailable, nor the list
    // empty, before a match list has arrived.
    const char* notice = !menu->matchListReceived ? "Refreshing..."
                         : !menu->serverAvailable ? "Game server unavailable"
                         : rowMatches.empty()     ? "No current games"
                                                  : nullptr;
    if (notice) {
        drawCentredOn(small, 225, y, notice);
        return;
    }
    // A row without a match keeps its grey band and gets no text. The test also guards the index
    // below.
    if (row < 0 || row >= int(rowMatches.size()))
        return;
    const InternetMatch& match = rowMatches[size_t(row)];
    Image* icon = viewArt(matchStatusIcon(match));
    const double iconWidth = designWidthOf(icon);
    const MatchRowNames names = matchRowNames(match, localName(), opponentName(match));
    // The font is centre-justified here, so nameX is the middle of the names. For an icon 40 wide
    // the names are centred on 187 with 190 units of room, from 92 to 282, while the icon, centred
    // on 73, ends at 93. A wider icon moves the names right and narrows them, which keeps them
    // clear of it.
    const int nameX = int(kNameLeft + iconWidth);
    formatFittedText(small, 230 - iconWidth, nameX, int(y - 17 - lineHeight(small) / 2), "%s", names.first.c_str());
    drawCentredOn(small, nameX, y - 3, "^1vs");
    formatFittedText(small, 230 - iconWidth, nameX, int(y + 13 - lineHeight(small) / 2), "%s", names.second.c_str());

    // The age is right-justified, so its end stays at 408 however long the text is.
    setUpFont(small, 1);
    const std::string ago = formatTimeAgo(match.lastCommittedAt, cp_getTimeMs()) + " ago";
    drawCentredOn(small, 408, y, ago.c_str());
    fillDesignRect(279, y - 15, 281, y + 15, 1, 1, 1, 1);
    drawImage(icon, 33 + iconWidth, y);
}

void GameListView::drawDetails()
{
    AFont& small = getGameFonts().font11;
    setUpFont(small, 0);
    const double captionWidth = small.StringWidth("Game Details:");
    const double captionHeight = lineHeight(small);
    // Without a selected match only a faint outline and caption are drawn. The return also keeps
    // the code below from reading through an empty selectedMatch.
    if (rowMatches.empty() || !selectedMatch) {
        const double g = 0.5, a = 0.25;
        drawDesignLine(kPanelLeft, kPanelTop, kPanelRight, kPanelTop, g, g, g, a);
        drawDesignLine(kPanelRight, kPanelTop, kPanelRight, kPanelBottom, g, g, g, a);
        drawDesignLine(kPanelRight, kPanelBottom, kPanelLeft, kPanelBottom, g, g, g, a);
        drawDesignLine(kPanelLeft, kPanelBottom, kPanelLeft, kPanelTop, g, g, g, a);
        small.SetTransform(0, 1, 1, 0.25);
        small.Draw(457, int(kPanelTop - captionHeight - 2), "Game Details:");
        return;
    }
    // The tab is sized by its caption: one 80 wide and 12 high gives a tab that starts at 99 and
    // ends at 544.
    const double tabTop = kPanelTop - captionHeight - 6;
    const double tabRight = kPanelLeft + captionWidth + 14;
    // The light rectangles are one unit larger than the dark ones drawn over them, which leaves a
    // thin outline. The dark tab reaches one unit below the panel's top and so covers the outline
    // there, making tab and panel look like one shape.
    fillDesignRect(kPanelLeft - 1, tabTop - 1, tabRight + 1, kPanelTop, 0.9, 0.9, 0.9, 1);
    fillDesignRect(kPanelLeft - 1, kPanelTop - 1, kPanelRight + 1, kPanelBottom + 1, 0.9, 0.9, 0.9, 1);
    fillDesignRect(kPanelLeft, tabTop, tabRight, kPanelTop + 1, 0.15, 0.15, 0.15, 1);
    fillDesignRect(kPanelLeft, kPanelTop, kPanelRight, kPanelBottom, 0.15, 0.15, 0.15, 1);
    small.Draw(457, int(kPanelTop - captionHeight - 2), "Game Details:");
    fillDesignRect(kInnerLeft - 1, kInnerTop - 1, kInnerRight + 1, kInnerBottom + 1, 0.7, 0.7, 0.7, 1);
    fillDesignRect(kInnerLeft, kInnerTop, kInnerRight, kInnerBottom, 0.25, 0.25, 0.25, 1);

    AFont& medium = getGameFonts().font16;
    setUpFont(medium, 2);
    const char* title = matchDetailTitle(detailKind);
    // The invitation title is centred 15 units further right than the others.
    const int titleX = detailKind == DETAIL_INVITED ? 624 : kDetailCentre;
    medium.Draw(titleX, int(205 - lineHeight(medium) / 2), title);
    if (Image* icon = statusIcons[detailKind]) {
        // The icon goes left of the centred title: a title 100 wide on 609 starts at 559, so the
        // icon's middle is at 536.
        const double left = titleX - medium.StringWidth(title) / 2;
        icon->Draw(left - 23, 205, 0, 0.6, 0.6, 1, 1, 1, 1);
    }
    // The buttons' labels stand above the inner box, whose top is 194: under a picture 40 high a
    // label starts at 170. They are therefore drawn before the fonts are clipped to that box.
    drawMatchButtons();

    // The fonts draw in design units and map their clip rectangle to the screen as they map the
    // text, so the inner box is given in design units too.
    for (AFont* font : std::initializer_list<AFont*>{&small, &medium, &getGameFonts().font20}) {
        font->SetClipping(true);
        font->SetClipRect(kInnerLeft, kInnerTop, kInnerRight, kInnerBottom);
    }
    const InternetMatch& match = *selectedMatch;
    setUpFont(small, 1);
    small.SetClipping(true);
    // The line ends 3 units above the inner box's bottom at 344, so with a line height of 12 it
    // starts at 329. The random-match mark uses the same height at the left edge.
    small.Draw(748, int(341 - lineHeight(small)), ("^dMatch ID:" + match.id).c_str());
    if (match.random) {
        setUpFont(small, 0);
        small.SetClipping(true);
        small.Draw(470, int(341 - lineHeight(small)), "^z*Auto Match");
    }
    drawDetailContent(match);
    // The other views draw with the same fonts, so clipping left on could cut their texts to this
    // box.
    for (AFont* font : std::initializer_list<AFont*>{&small, &medium, &getGameFonts().font20})
        font->SetClipping(false);
}

// Fills the inner box according to detailKind. It relies on drawDetails having set the clip
// rectangle on the three fonts; the helpers below only switch clipping on again after setUpFont
// has reset the font.
void GameListView::drawDetailContent(const InternetMatch& match)
{
    AFont& small = getGameFonts().font11;
    AFont& medium = getGameFonts().font16;
    AFont& large = getGameFonts().font20;
    // The colours are clamped because they come from the match record and are then written into
    // the text as a code: colour 3 and the name Rook become ^3Rook.
    const int localColour = clampRecordColour(match.getLocalInt("color", 1));
    const int opponentColour = clampRecordColour(match.getOpponentInt("color", 1));
    const std::string local = localName(), opponent = opponentName(match);
    const bool localFirst = match.localIsPlayer1;
    // The width of 269 around 609 runs from about 474 to 743, inside the box's edges at 460 and
    // 758.
    const auto centred = [](AFont& font, int y, const std::string& text) {
        setUpFont(font, 2);
        font.SetClipping(true);
        formatFittedText(font, 269, kDetailCentre, int(y - lineHeight(font) / 2), "%s", text.c_str());
    };
    const auto left = [](AFont& font, int x, int y, const std::string& text) {
        setUpFont(font, 0);
        font.SetClipping(true);
        formatFittedText(font, 269, x, int(y - lineHeight(font) / 2), "%s", text.c_str());
    };
    const auto right = [](AFont& font, int x, int y, const std::string& text) {
        setUpFont(font, 1);
        font.SetClipping(true);
        font.Draw(x, int(y - lineHeight(font) / 2), text.c_str());
    };
    const auto coloured = [](int colour, const std::string& name) { return "^" + std::to_string(colour) + name; };
    const std::string opponentLine = coloured(opponentColour, opponent);
    // The invitation panels all name the opponent, then say what happened in two small lines.
    const auto opponentThen = [&](const InvitationLines& lines) {
        centred(medium, 247, opponentLine);
        centred(small, 275, lines.first);
        centred(small, 293, lines.second);
    };
    // Scores and names are listed as player 1, then player 2, whichever side is local. If the
    // local player is player 2 with 300 against 500, the first line shows the opponent's 500.
    // Names and scores must swap on the same condition.
    const int firstScore = localFirst ? match.localScore : match.opponentScore;
    const int secondScore = localFirst ? match.opponentScore : match.localScore;
    const std::string firstName = localFirst ? coloured(localColour, local) : opponentLine;
    const std::string secondName = localFirst ? opponentLine : coloured(localColour, local);

    switch (detailKind) {
    case DETAIL_YOUR_TURN:
    case DETAIL_THEIR_TURN:
        left(small, 470, 240, "Scores:");
        right(small, 748, 240, volleyText(match.turn));
        left(medium, 470, 260, firstName + " (" + std::to_string(firstScore) + ")");
        left(medium, 470, 287, secondName + " (" + std::to_string(secondScore) + ")");
        break;
    case DETAIL_LOOKING:
        centred(small, 240, "Waiting for an ");
        centred(small, 260, "automatic match to begin.");
        centred(large, 285, "Please Stand By...");
        break;
    case DETAIL_INVITED:
    case DETAIL_DECLINED:
    case DETAIL_CANCELED:
    case DETAIL_DROPPED:
        // The four kinds share one layout and differ only in the two lines that invitationLines
        // returns.
        opponentThen(invitationLines(detailKind));
        break;
    case DETAIL_INVITE_SENT:
        centred(small, 245, "Waiting for");
        centred(medium, 267, opponentLine);
        centred(small, 293, "to accept your game invitation.");
        break;
    case DETAIL_TIE:
    case DETAIL_WON:
    case DETAIL_LOST: {
        // A match that ended at turn 20 or later counts as played out; one won or lost at turn 19
        // or earlier is shown as a forfeit.
        const bool ranItsCourse = match.turn > 19;
        std::string firstSuffix, secondSuffix;
        if (!ranItsCourse) {
            // Turns the local result into the loser's line. If the local player is player 2 and
            // won, player 1 lost, so the first line gets the forfeit mark; if the local player is
            // player 2 and lost, the second line gets it.
            const bool firstLost = (!localFirst && detailKind == DETAIL_WON) || (localFirst && detailKind == DETAIL_LOST);
            (firstLost ? firstSuffix : secondSuffix) = "^1[forfeit]";
        }
        if (ranItsCourse && detailKind == DETAIL_TIE) {
            centred(large, 239, "^4\"IT'S A TIE!\"");
        } else {
            centred(small, 232, ranItsCourse ? "The winner is:" : "The winner by default is:");
            centred(medium, 249, detailKind == DETAIL_WON ? coloured(localColour, local) : opponentLine);
        }
        left(small, 470, 272, "Scores:");
        // How far the match got is shown only when it ended early.
        if (!ranItsCourse)
            right(small, 748, 272, volleyText(match.turn));
        left(small, 470, 289, firstName + " (" + std::to_string(firstScore) + ")  " + firstSuffix);
        left(small, 470, 306, secondName + " (" + std::to_string(secondScore) + ")  " + secondSuffix);
        break;
    }
    default:
        break;
    }
}

void GameListView::drawMatchButtons()
{
    // The labels are indexed like matchButtons, so both must keep the same order.
    static const char* const kLabels[MATCH_BUTTONS] = {"Play",   "Forfeit",    "Instant Replay", "Cancel",
                                                       "Delete", "Tank Color", "Accept",         "No Thanks"};
    AFont& small = getGameFonts().font11;
    for (int i = 0; i < MATCH_BUTTONS; ++i) {
        const ViewButton& button = matchButtons[i];
        // A disabled button is left out altogether, label included, so the enabled flags decide
        // what is offered for the selected match.
        if (!button.IsEnabled())
            continue;
        button.Draw(0);
        Image* image = button.GetImage();
        if (i == BUTTON_PLAY_TURN && image) {
            // The play button's picture is drawn a second time over itself, in another blend mode
            // and with an animated opacity, which makes it pulse. The mode is set back to 1
            // straight away, or the buttons and texts that follow would be drawn with the glow's
            // mode.
            cp_3d_setBlendMode(3);
            image->Draw(button.GetX(), button.GetY(), 0, 1, 1, 1, 1, 1, glowAnimator.GetValue(11));
            cp_3d_setBlendMode(1);
        }
        if (i == BUTTON_TANK_COLOUR && tankColourInside) {
            double r, g, b;
            // Fills r, g and b, which then tint the inner picture laid over the button, so the
            // button shows the player's present colour.
            tankColourOf(localOnlineColour(), r, g, b);
            tankColourInside->Draw(506, 145, 0, 1, 1, r, g, b, 1);
        }
        setUpFont(small, 2);
        // Half the picture's height below 150 puts the label under the button, whatever the size
        // of its picture.
        small.Draw(button.GetX(), int(150 + designHeightOf(image) / 2), kLabels[i]);
    }
}
