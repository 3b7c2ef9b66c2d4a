#include "app/printing/HeadlessPrint.h"

#include <QString>
#include <QStringList>

#include "render/HistoryDocument.h"
#include "common/AtomicFile.h"
#include "common/CommandFiles.h"
#include "common/TextEncoding.h"
#include "history/HistoryFile.h"

namespace zm::app {

namespace {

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
Result<QStringList> readCommentLines(const std::string& path) {
    const FileText file = readWholeFile(path, render::kLongestComment);
    if (file.status != FileText::Status::Ok)
        return Result<QStringList>::failure(
            "cannot read comment file " + path + ": " +
            (file.status == FileText::Status::Missing ? std::string("it does not exist") : file.error));
    if (!isCommentText(file.text))
        return Result<QStringList>::failure("the comment file " + path + " is not a UTF-8 text file");
    QString text = QString::fromUtf8(file.text.data(), static_cast<qsizetype>(file.text.size()));
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);  // a byte order mark
    text.remove(QLatin1Char('\r'));
    return text.split(QLatin1Char('\n'));
}

// The printout the job asks for: the history's rows, the comment and, when
// asked, the statistics.
Outcome printJob(const HistoryPrintJob& job, const NumberFormat& nf) {
    std::vector<NamedFile> inputs = {{"--print-history", job.history}};
    if (!job.comment.empty()) inputs.push_back({"--comment", job.comment});
    if (const Outcome apart = checkCommandFiles(inputs, {{"--pdf", job.pdf}}); !apart) return apart;

    Result<std::vector<HistoryCells>> rows = readHistoryFile(job.history, nf);
    if (!rows) return Outcome::failure("cannot read history file " + job.history + ": " + rows.error());
    HistoryTable table;
    table.replaceRows(std::move(rows).value());

    render::HistoryPrintout printout;
    if (!job.comment.empty()) {
        const Result<QStringList> lines = readCommentLines(job.comment);
        if (!lines) return lines.outcome();
        printout.comment = lines.value();
    }
    if (job.statistics) {
        const Result<render::StatisticsTexts> statistics = render::statisticsTexts(table, nf);
        if (!statistics)
            return Outcome::failure("the statistics of " + job.history + " cannot be computed: " + statistics.error());
        printout.statistics = statistics.value();
    }
    return render::printHistoryToPdf(QString::fromStdString(job.pdf), table, printout);
}

}  // namespace

int runHistoryPrint(const HistoryPrintJob& job, const NumberFormat& nf, std::FILE* err) {
    const Outcome printed = printJob(job, nf);
    if (printed) return 0;
    std::fprintf(err, "zmeter: %s; no PDF was written\n", printed.error().c_str());
    return 1;
}

}  // namespace zm::app
