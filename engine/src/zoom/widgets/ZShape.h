// The scripted interface's vector shape: a filled and outlined polygon given as SVG path data
// or an ".svg" file, optionally mirrored and fitted into the object's box, which can give its
// fitted outline to its object part as the collider polygon.
#pragma once

#include "zoom/model/ZObject.h"
#include "ZShapeGeometry.h"

class ZShape : public ZObject {
public:
    ZShape();
    ~ZShape() override;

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
    void RetranslateSelf() override;
    virtual void Copy(const ZShape& other);
    using ZObject::Copy;

    static const ZAttributeCatalogue& widgetCatalogue();

    ZShapeGeometry shape;
    bool setColliderPolygonFlag = false;

private:
    // The rows of the attribute catalogue: each selects its parse and print case.
    enum Attribute {
        BORDER_COLOR,
        BORDER_WIDTH,
        COLOR,
        POLYGON_CURVE_TOLERANCE,
        POLYGON,
        SET_COLLIDER_POLYGON_FLAG,
        MIRROR_FLAG,
        FLIP_FLAG,
        POLYGON_FILL_MODE,
        BORDER_LEFT,
        BORDER_TOP,
        BORDER_RIGHT,
        BORDER_BOTTOM,
    };

    void RefreshCollider(bool force);
    void ReportRefusal();
    // The folder relative ".svg" names are read from: the document's.
    std::string Folder() const;

    bool appliedColliderFlag = false;
};
