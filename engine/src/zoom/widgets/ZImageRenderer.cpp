/*
 * Finds the picture a source names and keeps it with its scale and natural size. A source with a
 * URL scheme is looked up in the root's image banks; any other is taken as a file and loaded
 * through cache banks that all objects of the root share. The last source and bank are remembered,
 * so an update searches again only after a change or a resize. Setup has to supply the root first,
 * and files not cached yet must fit the pixel allowance and the document's budget.
 */
#include "ZImageRenderer.h"

#include "zoom/model/DocumentBudget.h"
#include "graphics/images/pictureWork.h"
#include "zoom/model/Zoom.h"

#include "core/Translator.h"
#include "core/imageSource.h"
#include "core/pathnames.h"
#include "graphics/banks/BankFile.h"
#include "graphics/images/Image.h"
#include "graphics/banks/ImageList.h"
#include "graphics/banks/SpriteSheet.h"
#include "platform/display/cp_screen.h"
#include "platform/files/cp_path.h"
#include "graphics/images/pictureSize.h"

#include <algorithm>
#include <strings.h>

void ZImageRenderer::Reset()
{
    targetX = targetY = targetWidth = targetHeight = 0;
    implicitWidth = implicitHeight = 0;
    source.clear();
    imageCacheBank = 0;
    mirrorFlag = flipFlag = false;
    texFilterStyle = blitStyle = fillMode = 0;
    colorSet = false;
    color = Color();
    borderHorizontalTileMode = borderVerticalTileMode = 0;
    borderLeft = borderTop = borderRight = borderBottom = Slice();
    graphicsRestored = retranslated = spritesRefreshed = resized = false;
    pictureBudget.reset();
    geometryClaim.Bind(nullptr);
    geometryRefused = refusal = false;
    root = nullptr;
    image = nullptr;
    resolvedPath.clear();
    resolutionScale = displayScale = 0;
    baseMesh.Clear();
    orientedMesh.Clear();
    std::fill(std::begin(sourceLines), std::end(sourceLines), 0.0);
    std::fill(std::begin(destinationLines), std::end(destinationLines), 0.0);
    for (int i = 0; i < 9; ++i) {
        sourceCells[i].mesh.Clear();
        sourceCells[i] = Cell();
        destinationCells[i] = Cell();
    }
    drawingMesh.Clear();
    screenPositions.clear();
    lastSource.clear();
    lastCacheBank = 0;
    // With the memory emptied, the next UpdateSource sees any source that is not empty as new.
    last = Memory();
}

void ZImageRenderer::Free()
{
    // Reset alone would clear the meshes but could keep their capacity.
    FreeMeshes();
    Reset();
}

void ZImageRenderer::FreeCells()
{
    for (int i = 0; i < 9; ++i) {
        sourceCells[i] = Cell();
        destinationCells[i] = Cell();
    }
    std::fill(std::begin(sourceLines), std::end(sourceLines), 0.0);
    std::fill(std::begin(destinationLines), std::end(destinationLines), 0.0);
}

void ZImageRenderer::FreeMeshes()
{
    baseMesh.Free();
    orientedMesh.Free();
    FreeCells();
    drawingMesh.Free();
    std::vector<Triangle2d>().swap(screenPositions);
}

bool ZImageRenderer::Setup(Zoom* newRoot, double x, double y, double width, double height)
{
    // Everything is reset before the root is checked, so after a failure the root is null and
    // ResolveSource finds nothing.
    Free();
    if (!newRoot || !newRoot->GetView())
        return false;
    root = newRoot;
    targetX = x;
    targetY = y;
    targetWidth = width;
    targetHeight = height;
    return true;
}

void ZImageRenderer::Copy(const ZImageRenderer& other)
{
    // A copy onto itself would still lose its memory of the last source below.
    if (&other == this)
        return;
    *this = other;
    // The copied meshes need a claim of their own; when it is refused they are given up, while
    // source and settings stay.
    if (!geometryClaim.Hold(GeometryUnits()))
        FreeMeshes();
    // Forgotten so that the copy looks up its source itself at its next update.
    lastSource.clear();
    lastCacheBank = 0;
    last = Memory();
}

void ZImageRenderer::ApplySource(const std::string& directory)
{
    ResolveSource(directory, false);
    // Remembered here so that the first update does not repeat the lookup.
    lastSource = source;
    lastCacheBank = imageCacheBank;
}

bool ZImageRenderer::UpdateSource(const std::string& directory)
{
    // The field can be set directly, so it is brought into range before it is compared and used as
    // an index.
    imageCacheBank = std::clamp(imageCacheBank, 0, kCacheBankLimit - 1);
    if (source == lastSource && imageCacheBank == lastCacheBank && !resized)
        return false;
    ResolveSource(directory, true);
    resized = false;
    // Remembered even when nothing was found, so a missing file is not searched for again at every
    // update.
    lastSource = source;
    lastCacheBank = imageCacheBank;
    return true;
}

void ZImageRenderer::Retranslate(const std::string& directory)
{
    retranslated = true;
    ResolveSource(directory, false);
}

void ZImageRenderer::Resize(const std::string& directory)
{
    // The mark also makes the next UpdateSource look the source up again and report a change, even
    // for the same source.
    resized = true;
    ResolveSource(directory, false);
}

bool ZImageRenderer::ResolveSource(const std::string& directory, bool pack)
{
    // The former result goes first, so a failed lookup leaves no picture and a size of 0 by 0.
    implicitWidth = implicitHeight = 0;
    image = nullptr;
    if (!root || imageCacheBank < 0 || imageCacheBank >= kCacheBankLimit)
        return false;
    auto& lists = root->ImageCacheBanks();
    const size_t bank = size_t(imageCacheBank);
    // Taken before the lookup to tell a newly loaded file from a cached one. A bank that does not
    // exist yet counts as 0.
    const int32_t countBefore = bank < lists.size() && lists[bank] ? lists[bank]->GetCount() : 0;

    if (isUrl(source.c_str()))
        ResolveBankUrl();
    // An object without a source shows its placeholder; there is no file to look for.
    else if (!source.empty())
        ResolveFile(directory);
    if (!image)
        return false;

    // Packs only when the lookup added an image: from 4 to 5 it does, while a cached file leaves 4
    // and the sheet untouched. Sheets are created along with their lists, so the bank's sheet
    // exists here.
    if (pack && bank < lists.size() && lists[bank] && lists[bank]->GetCount() > countBefore) {
        SpriteSheet* sheet = root->ImageCacheSheets()[bank].get();
        lists[bank]->AddNewToSpriteSheet(sheet, false);
        lists[bank]->UpdateSprites(sheet);
    }
    return true;
}

void ZImageRenderer::ResolveBankUrl()
{
    // No other scheme is served: such a source ends without a picture.
    if (strcasecmp(getUrlScheme(source.c_str()).c_str(), "bank") != 0)
        return;
    const std::vector<std::string>& names = root->ImageBankNames();
    const std::vector<BankFile*>& banks = root->ImageBanks();
    if (banks.empty())
        return;
    const std::string host = getUrlHost(source.c_str());
    BankFile* bank = nullptr;
    // "localhost" means the first bank, whatever its name.
    if (strcasecmp(host.c_str(), "localhost") == 0) {
        bank = banks.front();
    } else {
        // Names and banks are parallel lists, and the shorter one ends the search. The first match
        // wins.
        for (size_t i = 0; i < names.size() && i < banks.size() && !bank; ++i)
            if (strcasecmp(names[i].c_str(), host.c_str()) == 0)
                bank = banks[i];
    }
    if (!bank)
        return;
    image = bank->GetImage(getFileStem(getUrlPath(source.c_str()).c_str()).c_str());
    if (!image)
        return;
    resolutionScale = displayScale = 1;
    implicitWidth = image->width;
    implicitHeight = image->height;
}

void ZImageRenderer::ResolveFile(const std::string& directory)
{
    const Translator* translator = root->GetTranslator();
    std::string name = translator ? translator->GetLocalizedFilename(source.c_str()) : source;
    // A downloaded document names pictures inside its own folder only, as a script names its
    // sounds inside the resource folder: never a path of the document's choosing.
    if (ownFilesOnly && (!isContainedPath(source.c_str()) || !isContainedPath(name.c_str()))) {
        root->Print("Error: the picture \"%s\" leaves the document's folder and is not loaded\n", source.c_str());
        return;
    }
    // Spelled one way, so the caches meet every spelling of a name by name too.
    if (strcasecmp(name.c_str(), source.c_str()) == 0)
        name = isAbsolutePath(source.c_str()) ? normalizePath(source.c_str())
                                              : directory + "\\" + normalizePath(source.c_str());
    double inverse = 1;
    resolvedPath = root->FindScaledFile(name, &resolutionScale, &inverse);
    displayScale = inverse;
    image = LoadCacheBankImage(resolvedPath, imageCacheBank, resolutionScale);
    if (!image)
        return;
    // The size the picture shows at, not its pixels: a file 200 pixels wide with a display scale
    // of 0.5 counts as 100 wide.
    implicitWidth = displayScale * image->width;
    implicitHeight = displayScale * image->height;
}

// Files are cached by the file per bank: two objects naming one file in a bank, however they
// spell it, share its image. A file not cached yet spends the document's allowance.
Image* ZImageRenderer::LoadCacheBankImage(const std::string& path, int32_t bank, double scale)
{
    if (bank < 0 || bank >= kCacheBankLimit)
        return nullptr;
    auto& lists = root->ImageCacheBanks();
    auto& sheets = root->ImageCacheSheets();
    const size_t index = size_t(bank);
    // Asking for bank 3 first makes four entries, three of them null, which is why users of these
    // lists test each entry before use.
    if (lists.size() <= index)
        lists.resize(index + 1);
    if (sheets.size() <= index)
        sheets.resize(index + 1);
    if (!lists[index])
        lists[index] = std::make_unique<ImageList>();
    if (!sheets[index]) {
        sheets[index] = std::make_unique<SpriteSheet>();
        root->CreateRootSpriteSheet(*sheets[index]);
    }
    const PixelFormat& format = *cp_getPixelFormat();
    const bool svg = strcasecmp(getFileExtension(path.c_str()).c_str(), ".svg") == 0;
    const bool known = lists[index]->FindFile(path.c_str()) >= 0;
    // A cached file passes without this check and without spending budget, as its pixels are
    // counted already.
    if (!known && !AffordsPicture(path, svg))
        return nullptr;
    PictureWork work;
    if (pictureBudget && !known) {
        pictureBudget->Follow(DocumentBudget::PICTURES, root->ImageCacheGeneration());
        work.limit = pictureBudget->Left(DocumentBudget::PICTURES);
    }
    const DocumentMeter::Aside counted(root->Meter());
    Image* loaded = svg ? lists[index]->LoadSVGFormatted(path.c_str(), format, scale, &work)
                        : lists[index]->LoadFormatted(path.c_str(), format, nullptr, &work);
    // The work is charged even when the loading failed or stopped at the limit.
    if (pictureBudget && !known)
        pictureBudget->Spend(DocumentBudget::PICTURES, work.taken);
    if (work.overLimit && pictureBudget && pictureBudget->FirstRefusal(DocumentBudget::PICTURES))
        root->PrintRefusal("Error: the picture \"%s\" would take its document's pictures past %llu steps of work; "
                           "it and the document's further pictures past it are not loaded\n",
                           path.c_str(),
                           static_cast<unsigned long long>(DocumentBudget::Limit(DocumentBudget::PICTURES)));
    return loaded;
}

// Adds up the images of all cache banks of the root, so documents sharing the root share one
// allowance.
uint64_t ZImageRenderer::PicturePixelsInUse() const
{
    uint64_t pixels = 0;
    for (const auto& list : root->ImageCacheBanks())
        for (int32_t i = 0; list && i < list->GetCount(); ++i)
            if (const Image* image = list->GetByIndex(i))
                pixels += uint64_t(std::max(image->width, 0)) * uint64_t(std::max(image->height, 0));
    return pixels;
}

bool ZImageRenderer::AffordsPicture(const std::string& path, bool svg) const
{
    int64_t width = 0, height = 0;
    // The size is read from the file before it is loaded. An SVG, or a file whose size does not
    // read, adds 0 here and is refused only when the pixels in use are past the allowance already.
    const uint64_t more = !svg && readPictureSize(path.c_str(), width, height)
                              ? uint64_t(std::max<int64_t>(width, 0)) * uint64_t(std::max<int64_t>(height, 0))
                              : 0;
    // Reaching the allowance exactly is still accepted.
    if (PicturePixelsInUse() + more <= kPicturePixelAllowance)
        return true;
    root->Print("Error: the picture \"%s\" would take the documents' pictures past %llu pixels\n", path.c_str(),
                static_cast<unsigned long long>(kPicturePixelAllowance));
    return false;
}
