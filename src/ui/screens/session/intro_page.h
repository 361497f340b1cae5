// The first screen of every run: the slides, the terms of use (accepted once per
// installation) and the device sign-in, then on to the login or the loader.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <optional>

class CircularProgress;
class QDialog;
class QLabel;
class QPushButton;
class QTimer;

class IntroPage : public QWidget
{
    Q_OBJECT

public:
    explicit IntroPage(QWidget *parent = nullptr);

    // INTRO_SLIDE_COUNT as a non-negative decimal integer; anything else gives 3.
    static int slideCountFrom(const QString &configured);
    // The configuration's prefix and count.
    static QString slidePrefix();
    static int slideCount();

    int currentSlide() const { return m_slide; }
    void handleSlideChanged(int index);
    bool termsAccepted() const { return m_termsAccepted; }
    bool signingIn() const { return m_signingIn; }

    // The button is "introLoginButton", the sign-in failure "introErrorCard" with its text
    // "introErrorText", the waiting line "introWaitLine".
    QDialog *termsDialog() const { return m_termsDialog; }
    // Shows the state of the terms and of the device sign-in.
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showTermsOfUse();
    void acceptTerms();
    void login();
    void placeChildren();
    // The slide for the first frame: decoded at a quarter of the slot's size.
    QPixmap slidePreview(int index, const QSize &size) const;
    const QPixmap &scaledSlide(int index, const QSize &size);

    bool m_termsAccepted = false;
    bool m_signingIn = false;
    bool m_accepting = false;
    bool m_termsTimerStarted = false;
    int m_slide = 0;
    int m_count = 3;
    // Each slide as the current slot size shows it, once decoded.
    QList<std::optional<QPixmap>> m_scaledSlides;
    QSize m_scaledSize;
    bool m_firstFrameDrawn = false;
    QPixmap m_logo;
    QPixmap m_scaledLogo;
    QTimer *m_advance = nullptr;

    QPushButton *m_button = nullptr;
    CircularProgress *m_spinner = nullptr;
    QWidget *m_errorCard = nullptr;
    QLabel *m_errorLabel = nullptr;
    // Under the spinner once the sign-in has failed a few times: what is wrong, and where.
    QLabel *m_waitLine = nullptr;
    QLabel *m_branch = nullptr;
    QLabel *m_serial = nullptr;
    QLabel *m_version = nullptr;
    QPointer<QDialog> m_termsDialog;
};
