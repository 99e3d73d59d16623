// The common vector-graphics context: lines and shapes in the native sheet's design
// coordinates, drawn with the line brush of the native bank.
#pragma once

class VGrafx;

// The brush image's name in the native bank and its scale (thickness = sheet scale x scale).
void setCommonLineBrush(const char* imageName, double scale);
double getCommonLineBrushScale();
VGrafx& getCommonVectorGraphics();

// The initVectorGraphics step of initCommon.
void initCommonVectorGraphics();
// After a resize: the thickness follows the native sheet's new scale.
void resizeCommonVectorGraphics();
void freeCommonVectorGraphics();
