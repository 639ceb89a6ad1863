#include "station_at_work.h"

#include "app/main_frm.h"
#include "platform/bar/bar.h"
#include "platform/windows/windows.h"
#include "ui_driver.h"

#include <QLineEdit>
#include <QTest>
#include <QToolBox>

namespace vellidor::test {

QWidget* open_from_side_bar(app::MainFrm& main, const QString& tool, const QString& window) {
    bar::Bar& b = main.bar();
    auto* box = qobject_cast<QToolBox*>(b.side_bar());
    box->setCurrentWidget(b.section(b.band_of(tool)));
    QTest::mouseClick(b.widget(tool), Qt::LeftButton);
    QWidget* w = windows::instance(window);
    if (!w) qFatal("window %s did not open", qPrintable(window));
    return w;
}

QString save_new_sheet(QWidget* sheet, const QString& patient) {
    click(sheet, QStringLiteral("Cmdadd"));
    const QString number = find<QLineEdit>(sheet, QStringLiteral("Text1_0"))->text();
    type(find<QLineEdit>(sheet, QStringLiteral("Text1_1")), patient);
    click(sheet, QStringLiteral("CmdOK"));
    return number;
}

}  // namespace vellidor::test
