// The camera as the camera module gives it to the frame source. QtMultimedia, with the sound
// libraries it brings, is linked into that module only and loaded when a camera page first
// asks for the camera: the program no longer loads it at every start.
#pragma once

#include "ui/widgets/primitives/frame_source.h"

#include <QImage>

#include <functional>

class CameraDevice
{
public:
    virtual ~CameraDevice() = default;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual FrameSource::Torch torch() const = 0;
    // Off ↔ on; ignored without a torch.
    virtual void toggleTorch() = 0;

    // Called on the GUI thread with each frame, and when the torch may have changed.
    std::function<void(const QImage &)> onFrame;
    std::function<void()> onTorchChanged;
};

// The module's entry: the default camera, or null when there is none.
using CreateCameraDevice = CameraDevice *(*)();
inline constexpr char kCreateCameraDevice[] = "esir_createCameraDevice";
