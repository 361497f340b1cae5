// A camera for tests: frames come when the test sends them.
#pragma once

#include "ui/widgets/primitives/frame_source.h"

// Plays a camera on command: start() sets it running only if it was built as available, and send()
// passes a frame on while it runs and drops it otherwise. The torch follows the same running
// state.
class ScriptedFrameSource : public FrameSource
{
public:
    explicit ScriptedFrameSource(bool available = true, bool hasTorch = false)
        : m_available(available)
        , m_hasTorch(hasTorch)
    {
    }
    bool isAvailable() const override { return m_available; }
    void start() override
    {
        // Counts calls, including those that leave an unavailable camera stopped.
        ++starts;
        m_running = m_available;
    }
    // m_torchOn is left as it was: torch() says Unavailable while stopped, and On again after a
    // restart.
    void stop() override { m_running = false; }
    bool isRunning() const override { return m_running; }
    Torch torch() const override
    {
        if (!m_running || !m_hasTorch)
            return Torch::Unavailable;
        return m_torchOn ? Torch::On : Torch::Off;
    }
    void toggleTorch() override
    {
        if (torch() == Torch::Unavailable)
            return;
        m_torchOn = !m_torchOn;
        Q_EMIT torchChanged();
    }
    // Sends a frame while running, as a camera would.
    void send(const QImage &frame)
    {
        if (m_running)
            Q_EMIT frameArrived(frame);
    }

    int starts = 0;

private:
    bool m_available;
    bool m_hasTorch;
    bool m_running = false;
    bool m_torchOn = false;
};
