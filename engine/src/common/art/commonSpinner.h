// The busy spinner: an animation of consecutive images of an art bank, drawn by the common
// drawing in the top right corner (inside the safe area) or where it is asked to be.
#pragma once

// Bank 0 native, 1 multi-resolution; the first frame's image name, the frame count and rate.
void setCommonSpinner(int bank, const char* firstImage, int frames, double framesPerSecond);
// The initSpinner step: looks the first frame up, hidden at (-1, -1).
void initCommonSpinner();
// Design coordinates; (-1, -1) places it automatically. The animation goes on from its frame.
void showCommonSpinner(int x, int y);
void hideCommonSpinner();
bool isCommonSpinnerShown();
void updateCommonSpinner(double seconds);
void drawCommonSpinner();
int getCommonSpinnerFrame();
void getCommonSpinnerPosition(int* x, int* y);
