/*
 * Shows the start-up splash: a picture drawn in code, with the version line, step text and
 * progress bar painted over it. SetStep puts the step into the pane and forces a paint, which runs
 * through paintEvent to DrawProgress. Text and bar are both worked out from m_nStep, so nothing
 * else has to be kept in step.
 */
#include "DlgWelcome.h"

#include "VersionTexts.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace tl {

namespace {
const QColor kTextColour(200, 200, 200);
}

QImage WelcomePicture()
{
    QImage image(390, 250, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 250);
    sky.setColorAt(0, QColor(18, 32, 58));
    sky.setColorAt(1, QColor(6, 10, 20));
    // Covers the whole image before anything else is drawn, since a new QImage starts with
    // undefined pixels.
    p.fillRect(image.rect(), sky);
    // A road running to the horizon, and the recorder's lens above it.
    QPainterPath road;
    road.moveTo(150, 250);
    road.lineTo(188, 120);
    road.lineTo(202, 120);
    road.lineTo(330, 250);
    p.fillPath(road, QColor(34, 44, 66));
    p.setPen(QPen(QColor(90, 100, 120), 2, Qt::DashLine));
    p.drawLine(QPointF(195, 122), QPointF(240, 250));
    p.setPen(QPen(QColor(120, 170, 230), 3));
    p.setBrush(QColor(20, 40, 70));
    p.drawEllipse(QPointF(72, 64), 34, 34);
    p.setBrush(QColor(60, 110, 180));
    p.drawEllipse(QPointF(72, 64), 14, 14);
    QFont title = p.font();
    title.setPixelSize(26);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(220, 230, 245));
    p.drawText(QRect(120, 40, 260, 34), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tracklens"));
    title.setPixelSize(16);
    title.setBold(false);
    p.setFont(title);
    p.drawText(QRect(120, 74, 260, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Configurator"));
    return image;
}

CWndWelcomePane::CWndWelcomePane(QWidget* parent) : QWidget(parent)
{
    // Tells Qt not to clear the background, which obliges the pane to paint every pixel; the full
    // fill in DrawProgress does so.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CWndWelcomePane::DrawProgress(QPainter& painter)
{
    // Made at the first paint and reused after that, so later steps only copy it.
    static const QImage picture = WelcomePicture();
    // The picture is 390 pixels wide and the pane 400; this fill gives the strip of 10 at the
    // right the colour in which the picture's sky ends.
    painter.fillRect(rect(), QColor(6, 10, 20));
    painter.drawImage(0, 0, picture);
    painter.setPen(kTextColour);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    painter.drawText(QRect(120, 150, 280, 20), flags, ConfiguratorVersionLine());
    painter.drawText(QRect(36, 200, 364, 20), flags, SplashStepText(m_nStep));
    // An empty rectangle means that this step shows no bar.
    const QRect bar = SplashBarRect(m_nStep);
    if (!bar.isEmpty())
        painter.fillRect(bar, kTextColour);
}

void CWndWelcomePane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawProgress(painter);
}

CDlgWelcome::CDlgWelcome(QWidget* owner) : QDialog(owner, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("DlgWelcome"));
    setFixedSize(400, 250);
    m_pane = new CWndWelcomePane(this);
    m_pane->setGeometry(0, 0, 400, 250);
    // Centres on the area that panels leave free. With 1920 by 1080 free from 0,0 the centre is
    // 959,539 and the top left corner becomes 760,415.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(), size());
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
}

void CDlgWelcome::SetStep(int step)
{
    m_pane->m_nStep = step;
    // repaint draws before it returns; update only queues a paint, which would wait while the main
    // dialog is busy creating pages.
    m_pane->repaint();
    update();
}

}  // namespace tl
