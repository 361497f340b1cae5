// Where the scanner page gets its pictures from: the camera in the program, generated
// pictures in tests. A source delivers frames while it runs and knows its torch.
#pragma once

#include <QImage>
#include <QObject>

#include <functional>

class FrameSource : public QObject
{
    Q_OBJECT
public:
    enum class Torch { Off, On, Automatic, Unavailable };

    using QObject::QObject;

    // false: there is no camera to start; the page offers a picture file instead.
    virtual bool isAvailable() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

    virtual Torch torch() const = 0;
    // Off ↔ on; ignored unless the source runs and has a torch.
    virtual void toggleTorch() = 0;

Q_SIGNALS:
    void frameArrived(const QImage &frame);
    void torchChanged();
};

// Makes the source a camera page uses (the page takes it over). The screens that open a
// camera page are given one; empty: the default camera.
using FrameSourceFactory = std::function<FrameSource *()>;
