/*
 * Builds a fixed-size About window and starts the system-information tool from it. The constructor
 * places every child at coordinates given in twips, shrinks the description until it fits its
 * frame, and finally connects the buttons and centres the window. The 确定 button and the Enter and
 * Esc keys all close it. The other button runs start_sys_info, which looks up the tool in the
 * settings store and shows a message if nothing could be started.
 */
#include "app/about_box.h"

#include "platform/dialogs/dialogs.h"
#include "platform/system/key_value_store.h"
#include "platform/system/program_start.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace vellidor::app {

namespace {

const char* const kTitle = "Vellidor";
const char* const kDescription =
    "    本软件结合中小型医院检验部门多年管理经验，针对化验部门繁琐的检验工作过程，而开发的具有专业性、科学性的管理程式。"
    "主要功能：一、对化验做存档，打印标准的化验单，对化验结果自动分析，提示科学性治疗建议，帮助医生对患者的病情跟踪观察，"
    "采取相应的措施，有效地对患者服务。二、对化验部门的化验工作统一规划，并对财务统计，检验报告单统计核算提供全面的科学管理运作模式。";

// The title with one blank after each of its characters.
QString spaced(const QString& text) {
    // "Abc" becomes "A b c ", so the result also ends in a blank, which counts when the label is
    // centred.
    QString out;
    for (const QChar c : text) out += c + QStringLiteral(" ");
    return out;
}

// Where 隶书 is missing its stand-in has taller lines and the description would lose its last
// lines: step the size down from the given one until the whole text fits the label.
void fit_text(QLabel* label) {
    // The label needs its text, wrapping, font and final geometry before this call, because the
    // loop measures against its current width and height.
    QFont font = label->font();
    // From 12 points the size falls in half-point steps to 6 at the lowest, so the loop ends after
    // at most 12 rounds even if the text still does not fit.
    while (font.pointSizeF() > 6 && label->heightForWidth(label->width()) > label->height()) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
        label->setFont(font);
    }
}

}  // namespace

AboutBox::AboutBox(QWidget* parent) : WorkWindow(parent) {
    using windows::twips_to_pixels;
    setObjectName(QStringLiteral("frmAbout"));
    // CustomizeWindowHint switches off the default title bar buttons, so only the title and the
    // close button named here are requested.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // At 15 twips to the pixel, the ratio at 96 dpi, this is 474 by 280 pixels.
    setFixedSize(twips_to_pixels(7110), twips_to_pixels(4200));
    setWindowTitle(QStringLiteral("关于.... "));

    // Positions are relative to the widget's parent, and one conversion for all four numbers keeps
    // the proportions of the layout.
    auto at = [&](QWidget* w, int x, int y, int width, int height) {
        w->setGeometry(twips_to_pixels(x), twips_to_pixels(y), twips_to_pixels(width), twips_to_pixels(height));
    };

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture2"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    at(picture, 240, 240, 540, 540);

    auto* title = new QLabel(spaced(QString::fromUtf8(kTitle)), this);
    title->setObjectName(QStringLiteral("Label2"));
    QFont title_font(QStringLiteral("STZhongsong"));
    title_font.setPointSize(18);
    title->setFont(title_font);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: #000080;"));
    at(title, 1050, 240, 5000, 600);

    auto* brand = new QLabel(QStringLiteral("Morvane软件"), this);
    brand->setObjectName(QStringLiteral("Label3"));
    QFont brand_font(QStringLiteral("STXingkai"));
    brand_font.setPointSizeF(10.5);
    brand->setFont(brand_font);
    brand->setStyleSheet(QStringLiteral("color: red;"));
    at(brand, 120, 840, 1400, 300);

    auto* version = new QLabel(QStringLiteral("版本 1.0"), this);
    version->setObjectName(QStringLiteral("Label4"));
    version->setAlignment(Qt::AlignCenter);
    at(version, 1050, 840, 5000, 300);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::Box);
    // QLabel is itself a QFrame, so a plain QFrame rule would also reach the description inside;
    // the selector by object name limits it to this box and depends on the name set above.
    frame->setStyleSheet(QStringLiteral("QFrame#Frame1 { background: silver; }"));
    at(frame, 60, 1200, 6990, 1950);
    auto* description = new QLabel(QString::fromUtf8(kDescription), frame);
    description->setObjectName(QStringLiteral("lblDescription"));
    QFont description_font(QStringLiteral("LiSu"));
    description_font.setPointSize(12);
    description->setFont(description_font);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description->setStyleSheet(QStringLiteral("color: #000080; background: silver;"));
    // Taken from the frame's inner area, so the frame must already have its size and shape; the 4
    // pixels on each side keep the text off the border.
    description->setGeometry(frame->contentsRect().adjusted(4, 4, -4, -4));
    // Comes last for this label, once wrapping, font and geometry are all set.
    fit_text(description);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    at(ok, 5400, 3240, 1500, 360);
    auto* sys_info = new QPushButton(QStringLiteral("系统信息"), this);
    sys_info->setObjectName(QStringLiteral("cmdSysInfo"));
    at(sys_info, 5400, 3660, 1500, 360);

    connect(ok, &QPushButton::clicked, this, &AboutBox::close);
    connect(sys_info, &QPushButton::clicked, this, &AboutBox::start_sys_info);
    // Done after the size is fixed, since centring depends on it.
    windows::center_on_screen(this);
}

// Keys arrive here only when the focused child leaves them unhandled. Keys other than these three
// go to the base class, so its own handling stays intact.
void AboutBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        close();
        return;
    default:
        WorkWindow::keyPressEvent(event);
    }
}

void AboutBox::start_sys_info() {
    // The first key names the program itself, started as it stands; the second names the
    // folder of MSINFO32.EXE, started only when that file is there.
    if (const auto program = system::read_value(QString::fromUtf8(kSysInfoPathKey))) {
        // A successful start returns at once. A failed one goes straight to the message, because
        // the folder key is consulted only when the first key has no value.
        if (system::start_program(*program)) return;
    } else if (const auto folder = system::read_value(QString::fromUtf8(kSysInfoFolderKey))) {
        const QString program = QDir(*folder).filePath(QStringLiteral("MSINFO32.EXE"));
        // isFile also rejects a directory of that name; a missing file or a failed start falls
        // through to the message below.
        if (QFileInfo(program).isFile() && system::start_program(program)) return;
    }
    dialogs::message(QStringLiteral("此时系统信息不可用"), QString::fromUtf8(dialogs::kApplicationTitle),
                     dialogs::Icon::None, this);
}

}  // namespace vellidor::app
