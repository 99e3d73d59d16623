// The scripted interface's rectangle: fills its own area in one colour and strokes its
// outline in another, with optionally rounded corners, and can give that outline to its
// object part as the collider polygon.
#pragma once

#include "zoom/model/ZObject.h"
#include "ZRectangleGeometry.h"

class ZRectangle : public ZObject {
public:
    ZRectangle();
    ~ZRectangle() override;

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
    virtual void Copy(const ZRectangle& other);
    using ZObject::Copy;

    static const ZAttributeCatalogue& widgetCatalogue();

    bool setColliderPolygonFlag = false;
    ZRectangleGeometry geometry;

private:
    // The rows of the attribute catalogue: each selects its parse and print case.
    enum Attribute { BORDER_COLOR, BORDER_WIDTH, COLOR, RADIUS, CORNER_STEPS, SET_COLLIDER_POLYGON_FLAG };

    void RefreshCollider(bool force);
    void ReportRefusal();

    bool appliedColliderFlag = false;
};
