/*
 * Adds a started state to an object tree and broadcasts its beginning and end. Init sends
 * "OnTerminate" first if the scene is started, then "OnInit"; the flag changes after each
 * broadcast. Reset and Clear drop the flag without sending anything.
 */
#include "ZScene.h"

#include "platform/cp_assert.h"

ZScene::ZScene()
{
    // Own part only: the base constructor has already run.
    ZScene::Reset(true);
}

ZScene::~ZScene()
{
    started = false;
}

void ZScene::Reset(bool ownPartOnly)
{
    started = false;
    if (!ownPartOnly)
        ZObject::Reset(false);
}

void ZScene::Clear(bool ownPartOnly)
{
    Reset(true);
    if (!ownPartOnly)
        ZObject::Clear(false);
}

bool ZScene::Init(Zoom* newZoom, ZmlProject* newProject, ZObject* newParent, const std::string& newData,
                  const boost::property_tree::ptree* attributes, int newDepth)
{
    started = false;
    if (GetTag().empty())
        SetTag("SCENE");
    return ZObject::Init(newZoom, newProject, newParent, newData, attributes, newDepth);
}

void ZScene::Copy(const ZScene& other)
{
    started = other.started;
    ZObject::Copy(other);
}

bool ZScene::Init()
{
    if (started) {
        SendEvent("OnTerminate", DispatchMode::BROADCAST, 0, 0);
        started = false;
    }
    // Handlers of "OnInit" still see IsSceneStarted() as false.
    const bool result = SendEvent("OnInit", DispatchMode::BROADCAST, 0, 0);
    started = true;
    return result;
}

bool ZScene::Terminate()
{
    const bool result = SendEvent("OnTerminate", DispatchMode::BROADCAST, 0, 0);
    started = false;
    return result;
}
