#include "app/printing/HeadlessPrint.h"

#include <QString>
#include <QStringList>

#include "app/printing/HistoryDocument.h"
#include "common/AtomicFile.h"
#include "common/CommandFiles.h"
#include "common/TextEncoding.h"
#include "history/HistoryFile.h"

namespace zm::app {

namespace {

void fail(std::FILE* err, const std::string& message) { std::fprintf(err, "zmeter: %s\n", message.c_str()); }

// Text as an editor writes it: well-formed UTF-8 without control
// characters other than TAB and line ends.
bool isCommentText(std::string_view text) {
    if (!isValidUtf8(text)) return false;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F) return false;
    }
    return true;
}

// The comment file's lines, UTF-8 text with LF or CR LF line ends, at most
// kLongestComment bytes.
std::optional<QStringList> readCommentLines(const std::string& path, std::string& error) {
    const FileText file = readWholeFile(path, kLongestComment);
    if (file.status != FileText::Status::Ok) {
        error = "cannot read comment file " + path + ": " +
                (file.status == FileText::Status::Missing ? std::string("it does not exist") : file.error);
        return std::nullopt;
    }
    if (!isCommentText(file.text)) {
        error = "the comment file " + path + " is not a UTF-8 text file";
        return std::nullopt;
    }
    QString text = QString::fromUtf8(file.text.data(), static_cast<qsizetype>(file.text.size()));
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);  // a byte order mark
    text.remove(QLatin1Char('\r'));
    return text.split(QLatin1Char('\n'));
}

}  // namespace

int runHistoryPrint(const HistoryPrintJob& job, const NumberFormat& nf, std::FILE* err) {
    std::vector<NamedFile> inputs = {{"--print-history", job.history}};
    if (!job.comment.empty()) inputs.push_back({"--comment", job.comment});
    if (const Outcome apart = checkCommandFiles(inputs, {{"--pdf", job.pdf}}); !apart) {
        fail(err, apart.error + "; no PDF was written");
        return 1;
    }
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
