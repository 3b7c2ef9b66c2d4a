#include "app/printing/HeadlessPrint.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include "app/printing/HistoryDocument.h"
#include "history/HistoryFile.h"

namespace zm::app {

namespace {

void fail(std::FILE* err, const std::string& message) { std::fprintf(err, "zmeter: %s\n", message.c_str()); }

// The comment file's lines, UTF-8, with LF or CR LF line ends.
std::optional<QStringList> readCommentLines(const std::string& path, std::string& error) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        error = "cannot read comment file " + path + ": " + file.errorString().toStdString();
        return std::nullopt;
    }
    QString text = QString::fromUtf8(file.readAll());
    text.remove(QLatin1Char('\r'));
    return text.split(QLatin1Char('\n'));
}

}  // namespace

int runHistoryPrint(const HistoryPrintJob& job, const NumberFormat& nf, std::FILE* err) {
    HistoryFileRows file = readHistoryFile(job.history, nf);
    if (!file.ok) {
        fail(err, "cannot read history file " + job.history + ": " + file.error + "; no PDF was written");
        return 1;
    }
    HistoryTable table;
    table.replaceRows(std::move(file.rows));

    HistoryPrintout printout;
    if (!job.comment.empty()) {
        std::string error;
        const auto lines = readCommentLines(job.comment, error);
        if (!lines) {
            fail(err, error + "; no PDF was written");
            return 1;
        }
        printout.comment = *lines;
    }
    if (job.statistics) {
        std::string error;
        printout.statistics = statisticsTexts(table, nf, &error);
        if (!printout.statistics) {
            fail(err, "the statistics of " + job.history + " cannot be computed: " + error + "; no PDF was written");
            return 1;
        }
    }
    const PdfOutcome outcome = printHistoryToPdf(QString::fromStdString(job.pdf), table, printout);
    if (!outcome.ok) {
        fail(err, outcome.error + "; no PDF was written");
        return 1;
    }
    return 0;
}

}  // namespace zm::app
