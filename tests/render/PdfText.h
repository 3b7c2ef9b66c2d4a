#pragma once
// Reading a written PDF back: its text as pdftotext lays it out, one string
// per page.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

inline std::vector<std::string> pdfPages(const QString& path) {
    QProcess process;
    process.start(QStringLiteral(PDFTOTEXT), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    process.waitForFinished(60000);
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    std::vector<std::string> pages;
    for (const QString& page : text.split(QLatin1Char('\f'))) pages.push_back(page.toStdString());
    // pdftotext ends the last page with a form feed too.
    if (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos) pages.pop_back();
    return pages;
}
