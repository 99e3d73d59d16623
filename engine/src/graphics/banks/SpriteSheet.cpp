/*
 * Packs sprites into square pages of pixels and maps a design-sized coordinate space onto the
 * screen. Create has to succeed first: it sets the page size and, through ComputeTransform, the
 * scales that sprite sizes depend on. AddSprite works out the packed size, takes a node from a
 * page's packing tree through findRoom, resamples the pixels into it with a border and records the
 * place in a SpriteEntry; a sprite too large for a page becomes a grid of pieces instead. Indices
 * stay stable, since RemoveSprite empties a slot and storeSprite fills it again later. Drawing
 * reads the entries back as triangles with texture coordinates.
 */
#include "SpriteSheet.h"

#include "graphics/raster/blit8.h"
#include "graphics/gles/cp_3d.h"
#include "graphics/images/resample.h"
#include "graphics/banks/safeArea.h"
#include "platform/cp_log.h"
#include "platform/display/cp_screen.h"
#include "platform/files/cp_mappedFile.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Lanczos, support 3: sprites are scaled with the sharpest of the resampler's kernels.
constexpr int kSpriteKernel = 5;

// v & (v - 1) clears the lowest set bit, so only a single-bit number leaves zero: 1024 gives 0,
// while 1536 leaves 1024. Zero would pass that test too, hence v > 0.
bool isPowerOfTwo(int32_t v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

// The split of one side that is too long for a page: halved until it fits the limit, plus one
// when the halves no longer cover the side.
int32_t pieceSide(int32_t side, int32_t limit)
{
    // A side of 1021 with a limit of 504 goes 1021, 510, 255 in two halvings. Four pieces of 255
    // cover only 1020, so the piece becomes 256.
    int32_t piece = side;
    int halvings = 0;
    while (piece > limit) {
        piece /= 2;
        ++halvings;
    }
    // Halving drops remainders, and one extra pixel per piece always makes up for them. The result
    // can exceed the limit by one, which the callers' limit of half a page less 8 leaves room for.
    // The shift is done in 64 bits so that it cannot overflow.
    if ((int64_t(piece) << halvings) < side)
        ++piece;
    return piece;
}

// The scaled size of one side, raised by one when its parity differs from the unscaled side,
// so that a centred sprite stays on whole pixels.
int32_t scaledSide(double scale, int32_t side)
{
    const double v = scale * side;
    // The upper bound is one below the largest int32_t, which leaves room for the parity step
    // below. Zero, negative and NaN products all become 0.
    int32_t scaled = v >= double(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max() - 1
                     : v > 0                                          ? int32_t(v)
                                                                      : 0;
    // At scale 1.5 a side of 5 gives 7, already odd like 5, and stays; a side of 7 gives 10 and is
    // raised to 11.
    if ((scaled & 1) != (side & 1))
        ++scaled;
    return scaled;
}

// Repeats the edge pixels of the w x h rectangle at (x, y) into the one-pixel ring around it;
// the ring's corners are left alone.
void writeBleedBorder(uint32_t* pixels, int32_t pitchWords, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // (x, y) is the corner of the ring, so the picture itself starts at (x + 1, y + 1). The ring
    // lets texture filtering at the sprite's edge blend with its own colours instead of whatever
    // lies beside it on the page.
    uint32_t* top = pixels + size_t(y) * pitchWords;
    std::copy_n(top + pitchWords + x + 1, w, top + x + 1);
    uint32_t* bottom = pixels + size_t(y + h + 1) * pitchWords;
    std::copy_n(bottom - pitchWords + x + 1, w, bottom + x + 1);
    for (int32_t row = y + 1; row <= y + h; ++row) {
        uint32_t* line = pixels + size_t(row) * pitchWords;
        line[x] = line[x + 1];
        line[x + w + 1] = line[x + w];
    }
}

// Shared by all sheets, so findRoom logs its warning once per run however many pages it passes
// over.
bool s_warnedDroppedPages = false;

} // namespace

// ---- packing tree ----

void freePackNodeChildren(PackNode& node)
{
    // The node passed in is kept, because a page holds its root by value. With both child pointers
    // cleared it is a leaf again, and its used flag is left as it was.
    std::vector<PackNode*> pending;
    if (node.first)
        pending.push_back(node.first);
    if (node.second)
        pending.push_back(node.second);
    node.first = node.second = nullptr;
    while (!pending.empty()) {
        PackNode* n = pending.back();
        pending.pop_back();
        if (n->first)
            pending.push_back(n->first);
        if (n->second)
            pending.push_back(n->second);
        delete n;
    }
}

PackNode* insertPackRect(PackNode& root, int32_t w, int32_t h)
{
    // Depth first, the first child before the second, without recursion.
    std::vector<PackNode*> pending{&root};
    while (!pending.empty()) {
        PackNode* node = pending.back();
        pending.pop_back();
        if (node->used)
            continue;
        if (node->first) {
            // The stack returns the last node pushed, so the second child goes in underneath the
            // first.
            if (node->second)
                pending.push_back(node->second);
            pending.push_back(node->first);
            continue;
        }
        const int32_t nodeWidth = node->x2 - node->x1 + 1;
        const int32_t nodeHeight = node->y2 - node->y1 + 1;
        if (nodeWidth < w || nodeHeight < h)
            continue;
        if (nodeWidth == w && nodeHeight == h) {
            node->used = 1;
            return node;
        }
        // The cut runs across the direction with more left over, so the other half stays as large
        // as possible and is never empty. For 100 x 50 in a free 1023 x 1023 node the leftovers
        // are 923 and 973: first a strip 1023 x 50 is cut off the top, then 100 x 50 off its left
        // end.
        auto* first = new PackNode;
        auto* second = new PackNode;
        if (nodeWidth - w > nodeHeight - h) {
            *first = {nullptr, nullptr, node->x1, node->y1, node->x1 + w - 1, node->y2, 0};
            *second = {nullptr, nullptr, node->x1 + w, node->y1, node->x2, node->y2, 0};
        } else {
            *first = {nullptr, nullptr, node->x1, node->y1, node->x2, node->y1 + h - 1, 0};
            *second = {nullptr, nullptr, node->x1, node->y1 + h, node->x2, node->y2, 0};
        }
        node->first = first;
        node->second = second;
        // The first half is large enough and matches the request in at least one direction, so the
        // search ends with it after at most one more cut. The other candidates are no longer
        // needed.
        pending.clear();
        pending.push_back(first);
    }
    return nullptr;
}

bool releasePackRect(PackNode& root, int32_t x, int32_t y)
{
    // The children of a node split its rectangle, so one path leads to the leaf at (x, y).
    std::vector<PackNode*> path{&root};
    PackNode* node = &root;
    // Nodes are split into two children at once, so testing the first child is enough to tell a
    // split node from a leaf.
    while (node->first) {
        const PackNode* first = node->first;
        node = x >= first->x1 && x <= first->x2 && y >= first->y1 && y <= first->y2 ? node->first : node->second;
        path.push_back(node);
    }
    // The position must be the exact corner of a used leaf; anything else leaves the tree
    // unchanged.
    if (!node->used || node->x1 != x || node->y1 != y)
        return false;
    node->used = 0;
    // A node whose two halves are both free is whole again, so a larger sprite fits it later.
    path.pop_back();
    // Walks back towards the root, joining halves until one sibling is still used or split. Above
    // that point no parent can be whole either.
    while (!path.empty()) {
        PackNode* parent = path.back();
        path.pop_back();
        const PackNode* a = parent->first;
        const PackNode* b = parent->second;
        if (a->used || b->used || a->first || b->first)
            break;
        freePackNodeChildren(*parent);
    }
    return true;
}

// ---- lifetime ----

SpriteSheet::~SpriteSheet()
{
    Free();
}

// Everything from a previous use is dropped before the arguments are checked, so a refused Create
// leaves an empty sheet with a page size of 0, which AddSprite turns away. The cache name
// survives.
bool SpriteSheet::Create(int32_t newDesignWidth, int32_t newDesignHeight, int32_t newPageSize, int32_t newShiftX,
                         int32_t newShiftY, const char* newAppVersion)
{
    Free();
    restoreList.clear();
    const std::string keptName = cacheName;
    pageSize = 0;
    designWidth = designHeight = 0;
    designAspect = 0;
    shiftX = shiftY = 0;
    availWidth = availHeight = 0;
    availAspect = left = top = right = bottom = scaleX = scaleY = 0;
    std::fill(std::begin(fit), std::end(fit), 0.0);
    designToScreen = screenToDesign = zeroMatrix();
    dirtyCount = 0;
    transformEnabled = recording = layoutOnly = restoring = 0;
    cachePath.clear();
    nextRestoredSprite = 0;
    batchTexture = -1;
    contentScale = 0;
    appVersion.clear();
    cacheName = keptName;
    if (newDesignWidth < 1 || newDesignHeight < 1 || !isPowerOfTwo(newPageSize) || newPageSize < kMinPageSize ||
        newPageSize > kMaxPageSize) {
        cp_log("SpriteSheet: refused a design of %i x %i with pages of %i pixels\n", newDesignWidth, newDesignHeight,
               newPageSize);
        return false;
    }
    designWidth = newDesignWidth;
    designHeight = newDesignHeight;
    pageSize = newPageSize;
    shiftX = newShiftX;
    shiftY = newShiftY;
    designAspect = double(designWidth) / designHeight;
    // Needs the design size, aspect and shifts set above. The design size serves as the first
    // target; calling ComputeTransform with other dimensions fits the design to those.
    ComputeTransform(designWidth, designHeight);
    transformEnabled = 1;
    layoutOnly = 0;
    batchTexture = -1;
    contentScale = 1.0;
    if (newAppVersion)
        appVersion = newAppVersion;
    return true;
}

// Indices and entry pointers handed out earlier are void after this. The design size, page size
// and transform stay, so sprites can be added again without another Create.
void SpriteSheet::Free()
{
    for (SpritePage& page : pages) {
        page.pixels.reset();
        if (page.texture >= 0)
            cp_3d_freeTexture(page.texture);
        // Texture -1 marks a page with nothing on the graphics side to free.
        page.texture = -1;
        freePackNodeChildren(page.root);
    }
    pages.clear();
    sprites.clear();
    freeSprites.clear();
    packedScaleX = packedScaleY = 0;
    mappedCache = {};
    batchTexture = -1;
}

// ---- transform ----

void SpriteSheet::ComputeTransform(double targetWidth, double targetHeight)
{
    int x1, y1, x2, y2;
    getSafeArea(&x1, &y1, &x2, &y2);
    const double insetLeft = x1, insetTop = y1;
    const double insetRight = cp_getScreenWidth() - x2, insetBottom = cp_getScreenHeight() - y2;
    const double dw = designWidth, dh = designHeight, da = designAspect;
    // A window shrunk to nothing still gives a usable (tiny) transform.
    const double aw = std::max(1.0, targetWidth - (insetLeft + insetRight));
    const double ah = std::max(1.0, targetHeight - (insetTop + insetBottom));
    availAspect = aw / ah;
    double scaledWidth, scaledHeight;
    // Fits the design inside the available area without distorting it. A design of 800 x 600 in
    // 1920 x 1080 with no insets is limited by height: it becomes 1440 x 1080, and both scales are
    // 1.8.
    if (aw / ah > da) {
        scaledWidth = ah * da;
        scaledHeight = ah;
    } else {
        scaledWidth = aw;
        scaledHeight = aw / da;
    }
    scaleX = dw > 0 ? scaledWidth / dw : 0;
    scaleY = dh > 0 ? scaledHeight / dh : 0;
    const double cx = (targetWidth - insetRight - insetLeft) / 2 + insetLeft;
    const double cy = (targetHeight - insetBottom - insetTop) / 2 + insetTop;
    // The edges are the centres of the first and last pixels, hence size minus one. In the same
    // example the centre is 960 and the half width 719.5, so left is 240.5 and right 1679.5 before
    // the shift.
    const double hx = (scaledWidth - 1) / 2, hy = (scaledHeight - 1) / 2;
    left = cx - hx + shiftX;
    right = cx + hx + shiftX;
    top = cy - hy + shiftY;
    bottom = cy + hy + shiftY;
    // Converting a double outside the int32_t range is undefined, so the value is bounded first.
    availWidth = int32_t(std::min(aw, double(std::numeric_limits<int32_t>::max())));
    availHeight = int32_t(std::min(ah, double(std::numeric_limits<int32_t>::max())));
    const double values[12] = {aw, ah, availAspect, dw, dh, da, left, top, right, bottom, scaleX, scaleY};
    std::copy(std::begin(values), std::end(values), fit);
    designToScreen.Identity();
    designToScreen.Scale(scaleX, scaleY, 1);
    designToScreen.Translate(left, top, 0);
    // The inverse is taken from the finished forward matrix, so any change of scale or shift has
    // to rebuild both.
    screenToDesign = designToScreen;
    screenToDesign.Invert();
}

IntPoint SpriteSheet::ToDesignPoint(IntPoint p) const
{
    // NaN is the only value unequal to itself and becomes 0. Others are cut towards zero, so -0.7
    // gives 0, and then held within the int32_t range.
    auto truncated = [](double v) {
        if (!(v == v))
            return 0;
        return int32_t(std::clamp(std::trunc(v), double(std::numeric_limits<int32_t>::min()),
                                  double(std::numeric_limits<int32_t>::max())));
    };
    return {truncated(ToDesignX(p.x)), truncated(ToDesignY(p.y))};
}

namespace {

int32_t toInt(double v)
{
    if (!(v == v))
        return 0;
    return int32_t(std::clamp(v, double(std::numeric_limits<int32_t>::min()),
                              double(std::numeric_limits<int32_t>::max())));
}

} // namespace

ClipRect SpriteSheet::ToScreenRect(const ClipRect& r) const
{
    // Adding 0.5 before the cut rounds a position such as 10.6 to 11; the way back in ToDesignRect
    // cuts without rounding.
    return {toInt(ToScreenX(r.x1) + 0.5), toInt(ToScreenY(r.y1) + 0.5), toInt(ToScreenX(r.x2) + 0.5),
            toInt(ToScreenY(r.y2) + 0.5)};
}

ClipRect SpriteSheet::ToDesignRect(const ClipRect& r) const
{
    return {toInt(ToDesignX(r.x1)), toInt(ToDesignY(r.y1)), toInt(ToDesignX(r.x2)), toInt(ToDesignY(r.y2))};
}

Matrix4::Rect SpriteSheet::ToScreenRectF(const Matrix4::Rect& r) const
{
    return {ToScreenX(r.x1), ToScreenY(r.y1), ToScreenX(r.x2), ToScreenY(r.y2)};
}

Matrix4::Rect SpriteSheet::ToDesignRectF(const Matrix4::Rect& r) const
{
    return {ToDesignX(r.x1), ToDesignY(r.y1), ToDesignX(r.x2), ToDesignY(r.y2)};
}

Matrix4::Rect SpriteSheet::GetVisibleDesignRect() const
{
    // Covers the whole screen and not just the fitted design, so where bars remain beside the
    // design the rectangle reaches past it, to negative coordinates on the left or top.
    return {ToDesignX(0), ToDesignY(0), ToDesignX(cp_getScreenWidth()), ToDesignY(cp_getScreenHeight())};
}

// ---- sprites ----

IntPoint SpriteSheet::GetPackedSize(int32_t width, int32_t height, bool scaleToDesign) const
{
    int32_t w = width, h = height;
    if (scaleToDesign) {
        w = scaledSide(scaleX, width);
        h = scaledSide(scaleY, height);
    }
    // For a sprite that has to be split, the result is the size of one piece and not of the whole
    // sprite.
    if (pageSize > 0 && (w >= pageSize - 3 || h >= pageSize - 3)) {
        const int32_t limit = pageSize / 2 - 8;
        w = pieceSide(w, limit);
        h = pieceSide(h, limit);
    }
    return {w, h};
}

int32_t SpriteSheet::addPage()
{
    SpritePage page;
    // Fresh zeroed memory, never cleared in a pass: a heap buffer cleared here would be faulted
    // in 4 KB at a time, which costs far more than the clearing. A layout-only pass never
    // writes its pages at all.
    const size_t bytes = size_t(pageSize) * size_t(pageSize) * 4;
    // The mapping can only be released with its length, so the deleter carries the byte count
    // along.
    page.pixels = PagePixels(cp_mapZeroed(bytes), PagePixelsRelease{bytes});
    if (!page.pixels) {
        cp_log("SpriteSheet: Failed to allocate a page of %i x %i pixels\n", pageSize, pageSize);
        return -1;
    }
    page.pitch = pageSize * 4;
    page.format = *cp_getPixelFormat();
    page.texture = -1;
    // The bounds are inclusive, so the root is pageSize - 1 on each side and the last row and
    // column of the page stay unused.
    page.root = {nullptr, nullptr, 0, 0, pageSize - 2, pageSize - 2, 0};
    pages.push_back(std::move(page));
    return int32_t(pages.size()) - 1;
}

// A node of that size on the first page with room, on a new page when none has; no node when
// no page can be made.
SpriteSheet::Room SpriteSheet::findRoom(int32_t nodeWidth, int32_t nodeHeight)
{
    for (size_t i = 0; i < pages.size(); ++i) {
        // A page waiting to be drawn drops its pixels then: a sprite added now would be lost.
        if (!pages[i].pixels || pages[i].uploadOnUse) {
            if (!s_warnedDroppedPages) {
                s_warnedDroppedPages = true;
                cp_log("Adding a sprite onto a spritesheet with deleted backing surfaces.\n");
            }
            continue;
        }
        // A failed search leaves the page's tree as it was, so trying page after page costs no
        // room.
        if (PackNode* node = insertPackRect(pages[i].root, nodeWidth, nodeHeight))
            return {int32_t(i), node};
    }
    if (IsAtPageLimit())
        return {-1, nullptr};
    const int32_t index = addPage();
    if (index < 0)
        return {-1, nullptr};
    // AddSprite and addSpritePieces ask for nodes of at most pageSize - 1 on each side, which an
    // empty page can take.
    return {index, insertPackRect(pages[size_t(index)].root, nodeWidth, nodeHeight)};
}

int32_t SpriteSheet::storeSprite(SpriteEntry&& entry)
{
    ++dirtyCount;
    // Slots freed by RemoveSprite are reused, the latest first, so the other sprites keep their
    // indices. An index kept after its sprite was removed may therefore name a different sprite
    // later.
    if (!freeSprites.empty()) {
        const int32_t index = freeSprites.back();
        freeSprites.pop_back();
        sprites[size_t(index)] = std::move(entry);
        return index;
    }
    sprites.push_back(std::move(entry));
    return int32_t(sprites.size()) - 1;
}

void SpriteSheet::releasePieces(const std::vector<SpritePiece>& pieces)
{
    // A piece's rectangle starts inside its border while its node starts at the border, so one
    // pixel is taken off each coordinate to find the node again.
    for (const SpritePiece& piece : pieces)
        if (piece.page >= 0 && size_t(piece.page) < pages.size())
            releasePackRect(pages[size_t(piece.page)].root, piece.x1 - 1, piece.y1 - 1);
}

void SpriteSheet::RemoveSprite(int32_t index)
{
    // Without the valid test, removing a sprite twice would put its index on the free list twice
    // and give one slot to two new sprites.
    if (!validIndex(index) || !sprites[size_t(index)].valid)
        return;
    // Only the room in the packing tree is given back; the pixels stay on the page until something
    // is written over them.
    releasePieces(sprites[size_t(index)].pieces);
    sprites[size_t(index)] = SpriteEntry();
    freeSprites.push_back(index);
}

// Takes an inclusive source rectangle and returns the sprite's index, or -1 when it is refused or
// finds no room. A null source reserves the room and stores the entry without writing pixels.
int32_t SpriteSheet::AddSprite(const void* src, int32_t srcPitch, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               bool scaleToDesign)
{
    if (pageSize <= 0)
        return -1;
    // Worked out in 64 bits, because the span between extreme coordinates does not fit in 32.
    const int64_t w0 = int64_t(x2) - x1 + 1, h0 = int64_t(y2) - y1 + 1;
    if (w0 < 1 || h0 < 1 || w0 > kMaxSpriteSide || h0 > kMaxSpriteSide)
        return -1;
    // Each row must hold the pixels up to and including x2 at four bytes each: with x2 = 99 the
    // pitch has to be at least 400.
    if (src && (x1 < 0 || y1 < 0 || srcPitch < (int64_t(x2) + 1) * 4))
        return -1;
    SpriteEntry entry;
    entry.valid = 1;
    entry.scaled = scaleToDesign ? 1 : 0;
    int32_t w = int32_t(w0), h = int32_t(h0);
    entry.sourceWidth = w;
    entry.sourceHeight = h;
    if (scaleToDesign) {
        // The content scale says how many source pixels make one design unit. A source 200 wide at
        // content scale 2 counts as 100 units, and at scaleX 1.8 it is packed 180 wide. The full
        // source rectangle is still resampled, in a single step from 200 to 180.
        const double content = contentScale > 0 ? contentScale : 1.0;
        const int32_t sw = int32_t(std::min(w0 / content, double(kMaxSpriteSide)));
        const int32_t sh = int32_t(std::min(h0 / content, double(kMaxSpriteSide)));
        w = scaledSide(scaleX, sw);
        h = scaledSide(scaleY, sh);
        packedScaleX = scaleX;
        packedScaleY = scaleY;
        entry.sourceWidth = sw;
        entry.sourceHeight = sh;
    }
    // A sprite scaled beyond any texture the sheet could hold is refused.
    if (w < 1 || h < 1 || w > kMaxSpriteSide || h > kMaxSpriteSide)
        return -1;
    const ClipRect source = {x1, y1, x2, y2};
    // A node is 3 larger than its sprite and an empty page offers pageSize - 1, so on a page of
    // 1024 the longest side that fits whole is 1020.
    if (w >= pageSize - 3 || h >= pageSize - 3) {
        const int32_t limit = pageSize / 2 - 8;
        return addSpritePieces(src, srcPitch, source, w, h, pieceSide(w, limit), pieceSide(h, limit), entry);
    }
    // The three extra pixels are the border on both sides and one spare column and row after it,
    // which keeps neighbouring sprites apart.
    const Room room = findRoom(w + 3, h + 3);
    if (!room.node)
        return -1;
    const int32_t X = room.node->x1, Y = room.node->y1;
    entry.width = entry.pieceWidth = w;
    entry.height = entry.pieceHeight = h;
    entry.pieceCount = 1;
    entry.pieces.push_back({room.page, X + 1, Y + 1, X + w, Y + h, 0, 0});
    // A layout-only pass makes the same nodes and entries as a full one and skips only the pixels.
    if (!layoutOnly && src) {
        SpritePage& page = pages[size_t(room.page)];
        noteWrite(page, X, Y, w + 3, h + 3);
        resample(page.pixels.get(), page.pitch, page.format, X + 1, Y + 1, X + w, Y + h, src, srcPitch,
                 *cp_getPixelFormat(), x1, y1, x2, y2, kSpriteKernel);
        writeBleedBorder(page.pixels.get(), pageSize, X, Y, w, h);
    }
    return storeSprite(std::move(entry));
}

// Scales the sprite once as a whole and cuts the pieces from the result, because scaling each
// piece alone would let the kernel see no pixels beyond its cut and leave visible seams.
int32_t SpriteSheet::addSpritePieces(const void* src, int32_t srcPitch, ClipRect source, int32_t w, int32_t h,
                                     int32_t pieceW, int32_t pieceH, SpriteEntry& entry)
{
    // The whole sprite at its sheet size, with its border, from which every piece takes its
    // rectangle and the neighbouring pixels around it.
    std::vector<uint32_t> whole;
    const int32_t wholePitchWords = w + 2;
    const bool copyPixels = !layoutOnly && src;
    if (copyPixels) {
        whole.assign(size_t(w + 2) * size_t(h + 2), 0);
        resample(whole.data(), wholePitchWords * 4, *cp_getPixelFormat(), 1, 1, w, h, src, srcPitch,
                 *cp_getPixelFormat(), source.x1, source.y1, source.x2, source.y2, kSpriteKernel);
        writeBleedBorder(whole.data(), wholePitchWords, 0, 0, w, h);
    }
    // Rounds up, so a remainder gets a piece of its own: 1021 in pieces of 256 makes four columns.
    const int32_t columns = (w + pieceW - 1) / pieceW, rows = (h + pieceH - 1) / pieceH;
    entry.width = w;
    entry.height = h;
    entry.pieceWidth = pieceW;
    entry.pieceHeight = pieceH;
    entry.pieceCount = columns * rows;
    entry.pieces.reserve(size_t(entry.pieceCount));
    for (int32_t x = 0; x < w; x += pieceW) {
        for (int32_t y = 0; y < h; y += pieceH) {
            // Pieces at the right and bottom edges get a node of full size too, so one piece size
            // describes them all. Pieces are stored column by column, from top to bottom.
            const Room room = findRoom(pieceW + 3, pieceH + 3);
            if (!room.node) {
                // The pieces placed so far would hold their room for a sprite that is not there.
                releasePieces(entry.pieces);
                return -1;
            }
            const int32_t X = room.node->x1, Y = room.node->y1;
            entry.pieces.push_back(
                {room.page, X + 1, Y + 1, X + pieceW, Y + pieceH, uint16_t(x), uint16_t(y)});
            if (copyPixels) {
                SpritePage& page = pages[size_t(room.page)];
                // The whole picture carries a border, so copying from (x, y) starts one pixel
                // before the piece and takes the neighbouring piece's pixels as its ring. In the
                // example of 1021 in pieces of 256, the last column starts at 768 and copies 253 +
                // 2 pixels per row.
                const int32_t copyW = std::min(pieceW, w - x) + 2, copyH = std::min(pieceH, h - y) + 2;
                noteWrite(page, X, Y, copyW, copyH);
                blitBytes8(reinterpret_cast<uint8_t*>(page.pixels.get()), page.pitch, X * 4, Y,
                           reinterpret_cast<const uint8_t*>(whole.data()), wholePitchWords * 4, x * 4, y, copyW * 4,
                           copyH);
            }
        }
    }
    return storeSprite(std::move(entry));
}

int32_t SpriteSheet::GetSpriteWidth(int32_t index) const
{
    return validIndex(index) ? sprites[size_t(index)].width : 0;
}

int32_t SpriteSheet::GetSpriteHeight(int32_t index) const
{
    return validIndex(index) ? sprites[size_t(index)].height : 0;
}

bool SpriteSheet::IsSpriteScaled(int32_t index) const
{
    return validIndex(index) && sprites[size_t(index)].scaled;
}

// The pointer leads into the sprite vector, so adding a sprite may invalidate it. A removed
// sprite's index still gives an entry, an empty one without pieces.
const SpriteEntry* SpriteSheet::GetSprite(int32_t index) const
{
    return validIndex(index) ? &sprites[size_t(index)] : nullptr;
}

int32_t SpriteSheet::GetSpriteTexture(int32_t sprite, int32_t piece) const
{
    const SpriteEntry* entry = GetSprite(sprite);
    if (!entry || piece < 0 || size_t(piece) >= entry->pieces.size())
        return -1;
    return GetPageTexture(entry->pieces[size_t(piece)].page);
}

ClipRect SpriteSheet::GetSpritePieceRect(int32_t sprite, int32_t piece) const
{
    const SpriteEntry* entry = GetSprite(sprite);
    if (!entry || piece < 0 || size_t(piece) >= entry->pieces.size())
        return {-1, -1, -1, -1};
    const SpritePiece& p = entry->pieces[size_t(piece)];
    return {p.x1, p.y1, p.x2, p.y2};
}

// Each piece is drawn as two triangles that share no vertices, hence six. An index out of range
// gives -1, and a removed sprite 0.
int32_t SpriteSheet::GetSpriteVertexCount(int32_t index) const
{
    const SpriteEntry* entry = GetSprite(index);
    return entry ? 6 * int32_t(entry->pieces.size()) : -1;
}

// Fills whichever of the three arrays are given, in design units relative to the sprite's corner,
// and returns the number of vertices written. Callers with a small buffer can continue by passing
// the next start vertex.
int32_t SpriteSheet::GetSpriteTriangles(int32_t index, int32_t* textures, Point2d* texCoords, Point2d* positions,
                                        int32_t capacity, int32_t startVertex) const
{
    const SpriteEntry* entry = GetSprite(index);
    if (!entry || capacity < 6 || startVertex < 0)
        return 0;
    const double size = pageSize;
    int32_t written = 0;
    // Only whole pieces are written, and the start is rounded down to one. With a capacity of 20
    // and start vertex 12, pieces 2, 3 and 4 are written if they exist, 18 vertices in all.
    for (size_t k = size_t(startVertex / 6); k < entry->pieces.size() && written + 6 <= capacity; ++k) {
        const SpritePiece& p = entry->pieces[k];
        const double ox = p.offsetX, oy = p.offsetY, pw = entry->pieceWidth, ph = entry->pieceHeight;
        const Point2d pos[6] = {{ox, oy}, {ox + pw, oy}, {ox + pw, oy + ph}, {ox + pw, oy + ph}, {ox, oy + ph}, {ox, oy}};
        // x2 and y2 are the last pixels inside the piece, so one is added to reach their far edge.
        // On a page of 1024, a piece from 1 to 256 spans 1/1024 to 257/1024.
        const double u1 = p.x1 / size, v1 = p.y1 / size, u2 = (p.x2 + 1) / size, v2 = (p.y2 + 1) / size;
        const Point2d tex[6] = {{u1, v1}, {u2, v1}, {u2, v2}, {u2, v2}, {u1, v2}, {u1, v1}};
        const int32_t texture = GetPageTexture(p.page);
        for (int i = 0; i < 6; ++i) {
            if (positions)
                positions[written + i] = pos[i];
            if (texCoords)
                texCoords[written + i] = tex[i];
            if (textures)
                textures[written + i] = texture;
        }
        written += 6;
    }
    return written;
}

int32_t SpriteSheet::GetSpriteTriangleArrays(int32_t index, DynArrayIndex& textures, DynArray16& texCoords,
                                             DynArray16& positions, int32_t startVertex) const
{
    const SpriteEntry* entry = GetSprite(index);
    if (!entry)
        return 0;
    const int32_t count = 6 * int32_t(entry->pieces.size());
    textures.Resize(count);
    texCoords.Resize(count);
    positions.Resize(count);
    if (textures.data && texCoords.data && positions.data)
        GetSpriteTriangles(index, textures.data, texCoords.data, positions.data, count, startVertex);
    return count;
}

int32_t SpriteSheet::NextRestoredSprite()
{
    // Hands out the indices in order, one per call, and then -1 for good until the position is set
    // back, as Create does.
    if (nextRestoredSprite >= sprites.size())
        return -1;
    return int32_t(nextRestoredSprite++);
}
