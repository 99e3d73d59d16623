// One screen of the game in the scripted interface: usually the parent of everything a
// screen's document holds. The screen starts and ends its scripted part through Init and
// Terminate, which broadcast "OnInit" and "OnTerminate" to the scene's subtree.
#pragma once

#include "ZObject.h"

class ZScene : public ZObject {
public:
    ZScene();
    ~ZScene() override;

    void Reset(bool ownPartOnly) override;
    void Clear(bool ownPartOnly) override;
    bool Init(Zoom* zoom, ZmlProject* project, ZObject* parent, const std::string& data,
              const boost::property_tree::ptree* attributes, int depth) override;
    virtual void Copy(const ZScene& other);
    using ZObject::Copy;

    // Starts the screen's scripted part; a scene started already is ended first, so its
    // handlers always see "OnTerminate" before the next "OnInit". The broadcast's result.
    bool Init();
    // Ends it, whether or not it was started.
    bool Terminate();

    bool IsSceneStarted() const { return started; }

private:
    bool started = false;
};
