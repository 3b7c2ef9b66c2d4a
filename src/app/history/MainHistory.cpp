#include "app/history/MainHistory.h"

#include <QFileDialog>
#include <QMessageBox>
#include <ctime>

namespace zm::app {

namespace {
const QString kFilter = QStringLiteral("History text file (*.txt)");
}

SaveAnswer QtHistoryDialogs::askSaveHistory() {
    const auto answer = QMessageBox::question(parent_, QString::fromLatin1(kSaveQuestionCaption),
                                              QString::fromLatin1(kSaveQuestion),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes) return SaveAnswer::Yes;
    return answer == QMessageBox::No ? SaveAnswer::No : SaveAnswer::Cancel;
}

std::optional<std::string> QtHistoryDialogs::chooseFileToSave() {
    const QString path = QFileDialog::getSaveFileName(parent_, QString(), QString(), kFilter);
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

std::optional<std::string> QtHistoryDialogs::chooseFileToLoad() {
    const QString path = QFileDialog::getOpenFileName(parent_, QString(), QString(), kFilter);
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

void QtHistoryDialogs::showError(const std::string& message) {
    QMessageBox::warning(parent_, QString(), QString::fromStdString(message));
}

MainHistory::MainHistory(QWidget* parent, const NumberFormat& nf, const std::string& userFolder)
    : userFolder_(userFolder), dialogs_(parent), session_(table_, dialogs_, nf) {}

CloseSaveResult MainHistory::saveOnClose() {
    if (table_.isSaved() || userFolder_.empty()) return {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return session_.saveOnClose(userFolder_, local);
}

}  // namespace zm::app
