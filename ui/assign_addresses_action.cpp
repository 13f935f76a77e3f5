// The main window's Assign Addresses: a range for the selected devices, sent
// device by device as Set IP Address sends one and confirmed as the command
// line confirms a plan, with a progress that can be cancelled between
// devices and a summary that saves the command line's record.
#include "ui/discovery_dialog.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QTreeView>

#include "discovery/device_table.h"
#include "platform/ipv4.h"
#include "presentation/address_batch.h"
#include "protocol/mac_address.h"
#include "settings/user_settings.h"
#include "presentation/window_texts.h"
#include "ui/assign_addresses_dialog.h"
#include "ui/device_list_model.h"
#include "ui/platform_qt/message_box.h"
#include "ui/platform_qt/responsive_wait.h"
#include "ui/title_bar.h"
#include "ui/window_action_host.h"

namespace quillmere {

namespace {

// The window's side of the batch: the device actions' boxes, password
// dialog and waits, and the progress with its Cancel between devices.
class WindowBatchHost : public AddressBatchHost {
public:
    WindowBatchHost(QWidget* window, QProgressDialog& progress) : actions_(window, window), progress_(progress) {}

    void wait(const std::function<void()>& work) override { actions_.wait(work); }
    void showMessage(const ActionMessage& message) override { actions_.showMessage(message); }
    bool askQuestion(const ActionMessage& message) override { return actions_.askQuestion(message); }
    std::optional<std::string> devicePassword(const DeviceRecord& device) override
    {
        return actions_.devicePassword(device);
    }
    void tableChanged() override { actions_.tableChanged(); }

    bool stopRequested() override
    {
        // The cancelled flag changes only when the click is handled, so waiting events have to run
        // before it is read.
        QCoreApplication::processEvents(); // a click on Cancel meanwhile
        return progress_.wasCanceled();
    }

    // The bar takes the count passed in `done`, and the label then names the device whose turn it
    // is.
    void deviceStarting(const RangeEntry& entry, std::size_t done) override
    {
        progress_.setValue(static_cast<int>(done));
        showProgress(texts::AssignProgress, entry);
    }

    // Changes the label only; the bar stays where deviceStarting put it.
    void deviceConfirming(const RangeEntry& entry) override { showProgress(texts::AssignConfirming, entry); }

private:
    // `text` with the device's MAC and its new address.
    void showProgress(const char* text, const RangeEntry& entry)
    {
        progress_.setLabelText(QString::fromLatin1(text).arg(
            QString::fromStdString(macText(entry.device.mac)),
            QString::fromStdString(platform::dottedQuadFromNetworkOrder(entry.settings.ipAddress))));
    }

    WindowActionHost actions_;
    // Borrowed, so the dialog has to outlive this host.
    QProgressDialog& progress_;
};

// Asks for a file and writes the records as JSON lines or as CSV. Cancelling the file dialog
// writes nothing and shows no message.
void saveRecords(QWidget* parent, const std::vector<ChangeRecord>& records)
{
    const QString csvFilter = QString::fromLatin1(texts::CsvFilter);
    const QString jsonFilter = QString::fromLatin1(texts::JsonLinesFilter);
    QFileDialog dialog(parent, QString::fromLatin1(texts::SaveRecordCaption));
    dialog.setObjectName(QStringLiteral("saveRecordDialog"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({csvFilter, jsonFilter});
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    // Keeps the suffix that the dialog adds to a bare name in step with the type picked: "batch"
    // becomes "batch.jsonl" once the JSON filter is selected.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        dialog.setDefaultSuffix(filter == jsonFilter ? QStringLiteral("jsonl") : QStringLiteral("csv"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;

    // The name's own suffix decides, as for the list; without one, the chosen type.
    QString path = dialog.selectedFiles().front();
    // "run.JSONL" gives JSON lines under either filter and "run.csv" gives CSV even under the JSON
    // filter. Any other name, such as "run.txt", follows the filter and keeps its suffix.
    const bool json =
        path.endsWith(QStringLiteral(".jsonl"), Qt::CaseInsensitive)
        || (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) && dialog.selectedNameFilter() == jsonFilter);
    if (QFileInfo(path).suffix().isEmpty())
        path += json ? QStringLiteral(".jsonl") : QStringLiteral(".csv");
    std::string content;
    if (json) {
        // Each record's text is appended as it comes, with no separator added here, whereas the
        // CSV is made from all the records in one call.
        for (const ChangeRecord& record : records)
            content += changeRecordLine(record);
    } else {
        content = changeRecordsCsv(records);
    }
    const auto size = static_cast<qint64>(content.size());
    // QSaveFile collects the data in a temporary file and replaces the target only on commit(), so
    // a failed open or a short write does not leave a half-written record under the chosen name.
    QSaveFile file(path);
    // The two-argument arg() fills both places in one pass, so a "%2" within the path is not
    // mistaken for a placeholder.
    if (!file.open(QIODevice::WriteOnly) || file.write(content.data(), size) != size || !file.commit())
        showProgramMessage(parent, QString::fromLatin1(texts::RecordSaveFailed).arg(path, file.errorString()));
}

} // namespace

// Gives the records of the selected device rows from top to bottom. Rows are matched to
// listedRecords() by MAC address, and a device without a match there is left out.
std::vector<DeviceRecord> DiscoveryDialog::selectedRecords() const
{
    QModelIndexList rows = deviceList_->selectionModel()->selectedRows();
    // The selection model promises no order. Sorting by row makes the result follow the list as
    // shown, and the address preview keeps that order.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    const std::vector<DeviceRecord> listed = listedRecords();
    std::vector<DeviceRecord> selected;
    for (const QModelIndex& index : rows) {
        // Checked before the row's device is dereferenced below.
        if (!model_->isDeviceRow(index.row()))
            continue;
        const MacAddress mac = model_->rows()[static_cast<std::size_t>(index.row())].device->mac;
        const auto found =
            std::find_if(listed.begin(), listed.end(), [&](const DeviceRecord& d) { return d.mac == mac; });
        if (found != listed.end())
            selected.push_back(*found);
    }
    return selected;
}

// Runs the whole action: pick the devices, plan the range in the dialog, send the batch under a
// progress dialog, then show the summary and offer to save the records. It ends early, with
// nothing sent, when no device is selected or the dialog is cancelled.
void DiscoveryDialog::assignAddresses()
{
    const std::vector<DeviceRecord> selected = selectedRecords();
    if (selected.empty())
        return;
    AssignAddressesDialog dialog(this, selected, listedRecords());
    if (dialog.exec() != QDialog::Accepted)
        return;

    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("assignProgress"));
    progress.setWindowTitle(QString::fromLatin1(texts::AssignAddressesCaption));
    progress.setWindowModality(Qt::WindowModal);
    progress.setRange(0, static_cast<int>(dialog.plan().entries.size()));
    // Shown at once; by default Qt holds a progress dialog back for a few seconds.
    progress.setMinimumDuration(0);
    // Without these two settings the dialog would hide and reset itself on reaching its maximum;
    // here close() takes it down after the batch.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    keepTitleWhole(progress);
    // Declared after `progress`, which it refers to, and so destroyed before it.
    WindowBatchHost host(this, progress);
    // The list is read again here instead of reusing what the dialog was given, as events were
    // handled while the dialog was open. The plan belongs to the dialog, which therefore stays in
    // scope.
    const BatchOutcome batch = runAddressBatch(dialog.plan(), defaultDevicePassword(profile_), listedRecords(), host);
    progress.setValue(static_cast<int>(batch.size));
    progress.close();

    QMessageBox summary(this);
    summary.setObjectName(QStringLiteral("assignSummary"));
    summary.setWindowTitle(QString::fromLatin1(texts::AssignSummaryCaption));
    summary.setTextFormat(Qt::PlainText);
    QString text = QString::fromLatin1(texts::AssignSummary).arg(batch.succeeded).arg(batch.size);
    // A cancelled batch still reports how many devices succeeded, with the cancellation on a line
    // of its own.
    if (batch.stopped)
        text += QStringLiteral("\n") + QString::fromLatin1(texts::AssignCancelled);
    summary.setText(text);
    // One line for each record: the MAC address, an arrow, the planned address and the record's
    // message. The planned address is listed whatever the outcome, so the message has to tell how
    // it went.
    QStringList lines;
    for (const ChangeRecord& record : batch.records)
        lines << QString::fromStdString(macText(record.mac) + " -> "
                                        + platform::dottedQuadFromNetworkOrder(record.planned.ipAddress) + ": "
                                        + record.message);
    summary.setDetailedText(lines.join(QLatin1Char('\n')));
    QPushButton* saveAs = summary.addButton(QString::fromLatin1(texts::SaveRecordAs), QMessageBox::ActionRole);
    saveAs->setObjectName(QStringLiteral("saveRecord"));
    summary.addButton(QMessageBox::Close);
    keepTitleWhole(summary);
    summary.exec();
    // The file dialog opens only after the summary has closed. The button belongs to `summary`,
    // which is still alive here, so the pointers can be compared.
    if (summary.clickedButton() == saveAs)
        saveRecords(this, batch.records);
    // One success is enough to make the listed addresses out of date, also in a cancelled batch;
    // with none, the table is left as it is.
    if (batch.succeeded > 0)
        waitResponsively([] { deviceTable().clearAndRediscover(); });
}

} // namespace quillmere
