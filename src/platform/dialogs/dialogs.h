#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QMessageBox;
class QWidget;

namespace vellidor::dialogs {

inline constexpr const char* kSystemTitle = "系统提示";
inline constexpr const char* kApplicationTitle = "Vellidor";

enum class Icon { None, Information, Exclamation, Critical, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

// A message box as it is shown, not yet run: the title, the icon, the buttons with their Chinese
// captions, and wide enough that the window frame shows the whole title beside its buttons.
std::unique_ptr<QMessageBox> make_message_box(const QString& title, const QString& text, Icon icon, Buttons buttons,
                                              QWidget* parent = nullptr);

// A message box with a fixed text and the title "系统提示"; returns the button pressed. details,
// when given, wait behind the box's button for them (the engine's own words, say).
Answer system_message(const QString& text, Icon icon = Icon::Information, Buttons buttons = Buttons::Ok,
                      QWidget* parent = nullptr, const QString& details = {});
// The failure of a handler: its description, OK alone, no icon, the application's title; details,
// when given, wait behind the box's button for them (the engine's own words, say).
void show_error_description(const QString& description, QWidget* parent = nullptr, const QString& details = {});
// A message with a caller's title (OK alone).
void message(const QString& text, const QString& title, Icon icon = Icon::None, QWidget* parent = nullptr);
// An input box; nothing when the user cancels.
std::optional<QString> input_box(const QString& prompt, const QString& title = QString::fromUtf8(kApplicationTitle),
                                 const QString& initial = {}, QWidget* parent = nullptr);
// File dialogs; nothing when the user cancels. filter as Qt writes it ("文件名 (*.db)"); an empty
// dir opens the folder last shown. The save dialog does not ask before an existing file is chosen:
// replacing it is the caller's business. Whatever folder they show, under any desktop theme,
// nothing in it is opened: the files' kinds are told by their names (a pipe or a device in the
// folder would act on being opened).
std::optional<QString> open_file_name(const QString& caption, const QString& dir, const QString& filter,
                                      QWidget* parent = nullptr);
std::optional<QString> save_file_name(const QString& caption, const QString& dir, const QString& filter,
                                      QWidget* parent = nullptr);

// Nothing waits for a person while the program holds the database's write lock (a transaction
// guard open on one of its connections, db::write_lock_held): every other station's write would
// wait behind the open window until its busy timeout and be refused. A write rolls back or
// commits first and then says why. Each showing here, the report preview and a modal window
// asks held_back() first; a showing asked for while the lock is held is its caller's fault. Under
// the test seam it is recorded as shown, marked so, and handed to the seam's breach handler (the
// tests fail on it). In the program it is logged and nothing is shown while the lock is held: a
// message or a preview is shown once the lock is released, a question or a dialog takes its
// harmless answer (No, Cancel, nothing).
//
// True when the showing (kind and text as the seam records them) must wait: the lock is held and
// no test seam answers for the person.
bool held_back(const QString& kind, const QString& title, const QString& text);
// Runs show once control is back in the event loop with the write lock released.
void show_when_released(std::function<void()> show);

// Test seam: while active, no dialog is shown. Each dialog takes the next queued answer of its
// kind (or, with none queued, the harmless one: OK / No / Cancel), and is recorded.
namespace seam {

struct Shown {
    QString kind;  // "message", "input", "open", "save", "preview", "window"
    QString title;
    QString text;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    QString details;               // what the box holds behind its details button
    bool write_lock_held = false;  // asked for inside a write transaction: a fault
};

void activate();
void deactivate();
bool active();
void answer(Answer a);                           // next message box
// The next message box is answered by reply, called as the box is shown: a test may act on the
// screen or the database at that moment.
void answer_with(std::function<Answer(const Shown&)> reply);
void answer_input(std::optional<QString> text);  // next input box
void answer_file(std::optional<QString> path);   // next file dialog
// While on, message boxes show as in the program, for a test on a real desktop to answer with its
// keys (they are still recorded); the other dialogs are still answered here.
void show_message_boxes(bool shown);
// While on, file dialogs show as in the program, for a test to answer on the screen (they are
// still recorded).
void show_file_dialogs(bool shown);
// What hears of a showing asked for while the write lock was held (see held_back); returns the
// handler it replaces. The tests' support installs one that fails the running test.
using BreachHandler = std::function<void(const Shown&)>;
BreachHandler set_breach_handler(BreachHandler handler);
const QList<Shown>& shown();
QString last_text();
void clear();

}  // namespace seam

}  // namespace vellidor::dialogs
