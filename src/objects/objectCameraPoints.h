// The points that each weapon-object class offers the game camera while a shot flies: one
// per live object, weighted by its kind and by its distance from the tank that matters.
#pragma once

class CameraInterest;

void bulletCameraPoints(CameraInterest& interest);
void explosionCameraPoints(CameraInterest& interest);
void cruiserCameraPoints(CameraInterest& interest);
void dirtballCameraPoints(CameraInterest& interest);
void fireCameraPoints(CameraInterest& interest);
void shrapnelCameraPoints(CameraInterest& interest);
void tracerCameraPoints(CameraInterest& interest);
void superBallCameraPoints(CameraInterest& interest);
void zapperCameraPoints(CameraInterest& interest);
void magicWallCameraPoints(CameraInterest& interest);
void dirtMoverCameraPoints(CameraInterest& interest);
void debrisCameraPoints(CameraInterest& interest);
void lightningCameraPoints(CameraInterest& interest);
