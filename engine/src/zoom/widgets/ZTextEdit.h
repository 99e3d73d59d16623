// The scripted interface's text entry field. An embedded text-edit engine does the editing;
// the widget owns the attributes and the Lua class that configure it, connects the engine's
// eight events to the object's handlers, routes input to it, takes and releases the root's
// keyboard focus as the engine gains and loses focus, and feeds size, colour and transforms.
#pragma once

#include "WidgetHandlerCache.h"
#include "zoom/model/ZObject.h"

#include "text/layout/EzTextEdit.h"

class ZTextEdit : public ZObject {
public:
    ZTextEdit();
    ~ZTextEdit() override;

    void Reset(bool ownPartOnly) override;
    void Clear(bool ownPartOnly) override;
    bool Init(Zoom* zoom, ZmlProject* project, ZObject* parent, const std::string& data,
              const boost::property_tree::ptree* attributes, int depth) override;
    bool SetAttributeValue(const std::string& name, const std::string& text) override;
    bool GetAttributeValue(const std::string& name, std::string& text) const override;
    const ZAttributeCatalogue* ClassCatalogue() const override;
    // A password field's text is never written.
    void GetModifiedAttributes(ZAttributeSet& set, bool includeAll) const override;
    bool SetEventHandler(const std::string& name, const std::string& language, const std::string& file,
                         const std::string& function, const std::string& code) override;
    bool RemoveEventHandler(const std::string& name) override;
    void DoSelf(bool runHandlers, double deltaTime) override;
    void DrawSelf() override;
    void UpdateSelf(bool runHandlers) override;
    void RestoreGraphicsSelf() override;
    void ResizeSelf() override;
    void SetVisualDebugSelf() override;
    bool HandleInputEventSelf(const CP_EVENT& event) override;
    void OnStatusChange(const std::string& name) override;
    virtual void Copy(const ZTextEdit& other);
    using ZObject::Copy;

    // true: the keyboard focus moves here (ending the editing of the field that had it);
    // false: it is dropped.
    void SetFocus(bool on);
    static const ZAttributeCatalogue& widgetCatalogue();

    EzTextEdit engine;

private:
    void InstallCallback(int index);
    void DropFocus();

    WidgetHandlerCache handlers;
};
