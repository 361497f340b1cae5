// The default camera as a frame source: the camera module's device (QtMultimedia, loaded
// on the first camera page) hands each frame on as an image.
#pragma once

#include "ui/widgets/primitives/frame_source.h"

#include <memory>

class CameraDevice;

class CameraFrameSource : public FrameSource
{
    Q_OBJECT
public:
    explicit CameraFrameSource(QObject *parent = nullptr);
    ~CameraFrameSource() override;

    bool isAvailable() const override;
    void start() override;
    void stop() override;
    bool isRunning() const override;
    Torch torch() const override;
    void toggleTorch() override;

private:
    void onFrame(const QImage &frame);

    std::unique_ptr<CameraDevice> m_camera; // none without a camera (or its module)
    QImage m_latest;
    bool m_scheduled = false;
};
