// The image object of the scripted interface: shows one picture, from one of the root's image
// banks ("bank://name/image") or from an image file loaded into one of the root's cache banks,
// filling its rectangle by a fill mode (none, stretch, nine-slice border, aspect fit or crop,
// tiles), mirrored or flipped, in a blend and filter style and a colour of its own.
#pragma once

#include "ZImageRenderer.h"
#include "zoom/model/ZObject.h"

class ZImage : public ZObject {
public:
    ZImage();
    ~ZImage() override;

    void Reset(bool ownPartOnly) override;
    void Clear(bool ownPartOnly) override;
    bool Init(Zoom* zoom, ZmlProject* project, ZObject* parent, const std::string& data,
              const boost::property_tree::ptree* attributes, int depth) override;
    bool SetAttributeValue(const std::string& name, const std::string& text) override;
    bool GetAttributeValue(const std::string& name, std::string& text) const override;
    const ZAttributeCatalogue* ClassCatalogue() const override;
    void DrawSelf() override;
    bool PaintsItself() const override { return true; }
    void UpdateSelf(bool runHandlers) override;
    void RestoreGraphicsSelf() override;
    void RetranslateSelf() override;
    void RefreshSpritesSelf(bool spritesRebuilt) override;
    void ResizeSelf() override;
    void ReloadImageSource() override { ReloadSource(false); }
    virtual void Copy(const ZImage& other);
    using ZObject::Copy;

    // Looks the source up again, leaving the memory of the last resolution alone.
    bool ReloadSource(bool pack);

    static const ZAttributeCatalogue& imageCatalogue();

    ZImageRenderer renderer;

private:
    // The rows of the attribute catalogue: each selects its parse and print case.
    enum Attribute {
        SOURCE,
        IMAGE_CACHE_BANK,
        MIRROR_FLAG,
        FLIP_FLAG,
        TEX_FILTER_STYLE,
        BLIT_STYLE,
        FILL_MODE,
        COLOR,
        BORDER_HORIZONTAL_TILE_MODE,
        BORDER_VERTICAL_TILE_MODE,
        BORDER_LEFT,
        BORDER_TOP,
        BORDER_RIGHT,
        BORDER_BOTTOM,
    };

    std::string Directory() const;
    void OverrideImplicitSize();
};
