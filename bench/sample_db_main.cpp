// vellidor-sample-db FILE [--years N] [--per-day N] [--seed N] [--last-day yyyy-MM-dd]
// Writes a sample laboratory database of the chosen size, for measuring the program on it.

#include "app/init_db_command.h"
#include "platform/dbfiles/db_error.h"
#include "sample_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

using namespace vellidor;

namespace {

const char* const kUsage =
    "用法: vellidor-sample-db 文件 [--years 年数] [--per-day 每天检验单数] [--seed 种子] [--last-day yyyy-MM-dd]\n"
    "  生成一个样本数据库：默认 5 年、每天约 300 张检验单、种子 1、最后一天为今天。\n"
    "  管理员取自 VELLIDOR_ADMIN_NAME / VELLIDOR_ADMIN_PASSWORD，没有时在终端询问。\n";

struct Arguments {
    QString path;
    sample::SampleOptions options;
};

// The options, or the message that says what is wrong with them.
std::optional<Arguments> parse(const QStringList& args, QString& error) {
    // Options missing from the command line keep their SampleOptions defaults, and a repeated
    // option overwrites its earlier value. An empty result has two meanings, told apart by error:
    // text there is a mistake to report, while an empty error means that help was asked for.
    Arguments out;
    for (int i = 1; i < args.size(); ++i) {
        QString arg = args.at(i);
        QString value;
        const bool option = arg.startsWith(QLatin1String("--"));
        if (option && arg.contains(QLatin1Char('='))) {
            // Both spellings, --seed=7 and --seed 7, are reduced to the same arg and value. The
            // value is cut out before arg is shortened to --seed, because the other order would
            // lose it. Only the first = splits, so later ones stay in the value.
            value = arg.section(QLatin1Char('='), 1);
            arg = arg.section(QLatin1Char('='), 0, 0);
        } else if (option && arg != QLatin1String("--help")) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("选项 %1 缺少值。").arg(arg);
                return std::nullopt;
            }
            // The separate spelling takes the next argument whatever it looks like: in --seed
            // --years 3 the seed gets the text --years, which number() then rejects.
            value = args.at(++i);
        }
        // The range is inclusive and starts at 1, so 0, a negative number, plain text and a value
        // too large for 64 bits all end in the same message. The limits passed below, 50 and 5000,
        // also keep the casts to int within range.
        auto number = [&](quint64 max) -> std::optional<quint64> {
            bool ok = false;
            const quint64 n = value.toULongLong(&ok);
            if (!ok || n < 1 || n > max) {
                error = QStringLiteral("选项 %1 的值应为 1 到 %2 之间的整数：%3").arg(arg).arg(max).arg(value);
                return std::nullopt;
            }
            return n;
        };
        if (arg == QLatin1String("--years")) {
            const auto n = number(50);
            if (!n) return std::nullopt;
            out.options.years = int(*n);
        } else if (arg == QLatin1String("--per-day")) {
            const auto n = number(5000);
            if (!n) return std::nullopt;
            out.options.sheets_per_day = int(*n);
        } else if (arg == QLatin1String("--seed")) {
            const auto n = number(std::numeric_limits<quint64>::max());
            if (!n) return std::nullopt;
            out.options.seed = *n;
        } else if (arg == QLatin1String("--last-day")) {
            out.options.last_day = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
            if (!out.options.last_day.isValid()) {
                error = QStringLiteral("最后一天应写作 yyyy-MM-dd：%1").arg(value);
                return std::nullopt;
            }
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            error.clear();
            return std::nullopt;
        } else if (option || arg.startsWith(QLatin1Char('-'))) {
            error = QStringLiteral("未知选项：%1").arg(arg);
            return std::nullopt;
        } else if (out.path.isEmpty()) {
            out.path = arg;
        } else {
            error = QStringLiteral("只能给一个文件：%1").arg(arg);
            return std::nullopt;
        }
    }
    if (out.path.isEmpty()) {
        error = QStringLiteral("没有给出数据库文件。");
        return std::nullopt;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QTextStream out(stdout);
    QString error;
    std::optional<Arguments> args = parse(app.arguments(), error);
    if (!args) {
        if (!error.isEmpty()) err << error << "\n";
        err << kUsage;
        // Help ends with 0 and a wrong command line with 2; a database failure further down
        // returns 1.
        return error.isEmpty() ? 0 : 2;
    }
    // Tested before the administrator is asked for, so that nobody types a password for a run that
    // cannot go ahead.
    if (QFileInfo::exists(args->path)) {
        err << "文件已存在，不会覆盖：" << args->path << "\n";
        return 2;
    }
    const std::optional<app::AdminAccount> admin = app::ask_admin_account(err);
    if (!admin) return 2;
    // A sample file is for measuring: without a name given, the administrator is the usual one.
    if (!admin->name.isEmpty()) args->options.admin_name = admin->name;
    else err << "未给出管理员用户名，使用 " << args->options.admin_name << "。\n";
    args->options.admin_password = admin->password;

    // Day 1 of the progress callback is read as this date. With a last day of 31 December and 5
    // years, the step back lands on 31 December five years earlier, and the added day makes it 1
    // January, so the span is whole years with last_day included.
    const QDate first = args->options.last_day.addYears(-args->options.years).addDays(1);
    QElapsedTimer timer;
    timer.start();
    try {
        const sample::SampleSummary summary =
            sample::write_sample_database(args->path, args->options, [&](int day, int days) {
                // A line for every month written, and for the last day.
                const QDate date = first.addDays(day - 1);
                // When first is 1 January, day 31 is 31 January; the day after it is a 1st, so
                // January's line is printed. Comparing day with days covers a span that stops
                // inside a month.
                if (day == days || date.addDays(1).day() == 1)
                    out << date.toString(QStringLiteral("yyyy-MM")) << "  已写 " << day << " / " << days << " 天，用时 "
                        << QString::number(timer.elapsed() / 1000.0, 'f', 1) << " 秒" << Qt::endl;
            });
        out << "样本数据库已生成：" << args->path << "\n"
            << "  检验单 " << summary.sheets << " 张，结果 " << summary.result_rows << " 行，" << summary.days
            << " 天，用时 " << QString::number(timer.elapsed() / 1000.0, 'f', 1) << " 秒" << Qt::endl;
    } catch (const db::DbError& e) {
        err << e.description() << "\n";
        return 1;
    }
    return 0;
}
