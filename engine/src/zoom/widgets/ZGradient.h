// A linear colour gradient over the object's rectangle: a base colour, colour stops at
// positions 0..1 and a direction. The mesh is rebuilt only when its inputs change, re-tinted
// when only the object's colour does, and mapped to the screen at every update.
#pragma once

#include "zoom/model/ZObject.h"

#include "core/Color.h"
#include "core/containers/DynArray.h"
#include "scene/GradientGeometry.h"

#include <vector>

class ZGradient : public ZObject {
public:
    ZGradient();
    ~ZGradient() override;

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
    virtual void Copy(const ZGradient& other);
    using ZObject::Copy;

    static const ZAttributeCatalogue& gradientCatalogue();

    // The base colour is "color", the stops "gradient", the direction "orientation".
    GradientGeometry mesh;
    bool colorSet = false;
    bool gradientSet = false;
    // One packed colour per mesh vertex: the mesh's colour times the object's world colour.
    DynArrayInt tintedColors;
    // The mesh's triangles mapped by objectToScreen.
    DynArray48 screenTriangles;
    // The document's geometry its triangles keep, with their places on the screen.
    BudgetClaim geometry{DocumentBudget::GEOMETRY};

private:
    // The rows of the attribute catalogue: each selects its parse and print case.
    enum Attribute { COLOR, GRADIENT, ORIENTATION };

    // What the mesh and its tint were last built from.
    struct Snapshot {
        double width = 0, height = 0;
        bool colorSet = false;
        Color baseColor;
        bool gradientSet = false;
        std::vector<GradientGeometry::Stop> stops;
        int32_t orientation = 0;
        double objectColor[4] = {};
    };

    void SetStops(const std::string& name, const std::string& text);
    std::string StopsText() const;
    bool StopsChanged() const;
    void Tint();
    void MapToScreen();
    void TakeSnapshot(bool withStops);

    Snapshot built;
};
