#include "ZmlProject.h"

#include "FillAllowance.h"
#include "GeometryAllowance.h"
#include "PictureAllowance.h"
#include "zmlText.h"

ZmlProject::ZmlProject()
    : pictures(std::make_shared<PictureAllowance>()), geometry(std::make_shared<GeometryAllowance>()),
      fill(std::make_shared<FillAllowance>())
{
}

ZmlProject::~ZmlProject() = default;

void ZmlProject::Set(const std::string& newOriginalFilename, const std::string& newDirectory,
                     const std::string& newText, double newVersion, const std::string& newDefaultTTFont,
                     const std::string& newDefaultLuaFile)
{
    originalFilename = newOriginalFilename;
    directory = newDirectory;
    text = newText;
    version = newVersion;
    defaultTTFont = newDefaultTTFont;
    defaultLuaFile = newDefaultLuaFile;
}

void ZmlProject::ShareAllowances(const ZmlProject& outer)
{
    pictures = outer.pictures;
    geometry = outer.geometry;
    fill = outer.fill;
}

std::string ZmlProject::AttributeText() const
{
    return "originalFilename=\"" + escapeAttribute(originalFilename) + "\" version=\"" +
           std::to_string(int(version)) + "\" defaultTTFont=\"" + escapeAttribute(defaultTTFont) +
           "\" defaultLuaFile=\"" + escapeAttribute(defaultLuaFile) + "\"";
}
