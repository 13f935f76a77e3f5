// The main window's Assign Addresses: a range for the selected devices, sent
// device by device as Set IP Address sends one, with a progress that can be
// cancelled between devices and a summary that saves the command line's record.
#include "ui/discovery_dialog.h"

#include <algorithm>
#include <map>

#include <QCoreApplication>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QTreeView>

#include "presentation/address_range.h"
#include "presentation/change_record.h"
#include "discovery/device_table.h"
#include "discovery/set_address_flow.h"
#include "platform/ipv4.h"
#include "presentation/device_text.h"
#include "protocol/mac_address.h"
#include "settings/user_settings.h"
#include "ui/app_texts.h"
#include "ui/assign_addresses_dialog.h"
#include "ui/device_list_model.h"
#include "ui/password_dialog.h"
#include "ui/platform_qt/message_box.h"
#include "ui/platform_qt/responsive_wait.h"
#include "ui/title_bar.h"

namespace quillmere {

namespace {

// The batch's side of the flow: the password asked once for all its devices
// (a cancel counts for all of them too), every wait off the window's thread.
class BatchFlowHost : public FlowHost {
public:
    explicit BatchFlowHost(QWidget* parent) : parent_(parent) {}

    std::optional<std::string> devicePassword() override
    {
        if (!asked_) {
            asked_ = true;
            PasswordDialog dialog(parent_);
            if (dialog.exec() == QDialog::Accepted)
                password_ = dialog.password();
        }
        return password_;
    }

    void wait(FlowStep, const std::function<void()>& work) override { waitResponsively(work); }

private:
    QWidget* parent_;
    bool asked_ = false;
    std::optional<std::string> password_;
};

ChangeRecord recordOf(const RangeEntry& entry)
{
    ChangeRecord record;
    record.time = utcTimestamp();
    record.mac = entry.device.mac;
    record.name = decodeDeviceField(entry.device.name, TextFieldSize);
    record.before = settingsOf(entry.device);
    record.planned = settingsOf(entry.settings);
    return record;
}

// The device's own outcome, in the words the command line's record uses.
void fillOutcome(ChangeRecord& record, const SetAddressOutcome& outcome)
{
    const ExchangeResult result = outcome.exchanges.result();
    record.steps.push_back({"set", exchangeResultWord(result)});
    record.result = exchangeResultWord(result);
    record.deviceMessage = decodeDeviceField(outcome.exchanges.last().deviceMessage.data(), DeviceMessageSize);
    record.message = result == ResultOk ? "ok"
                                        : exchangeResultWord(result) + " (error code "
                                              + std::to_string(static_cast<int>(result)) + ")";
    if (result == ResultOk && outcome.answers) {
        record.steps.push_back({"page", *outcome.answers ? words::Ok : words::NotAnswering});
        if (!*outcome.answers) {
            record.result = words::NotAnswering;
            record.message = "ok, but the device is not responding at its new address";
        }
    }
}

void saveRecords(QWidget* parent, const std::vector<ChangeRecord>& records)
{
    const QString csvFilter = QString::fromLatin1(texts::CsvFilter);
    const QString jsonFilter = QString::fromLatin1(texts::JsonLinesFilter);
    QString chosenFilter;
    QString path = QFileDialog::getSaveFileName(parent, QString::fromLatin1(texts::SaveRecordCaption), {},
                                                csvFilter + QStringLiteral(";;") + jsonFilter, &chosenFilter);
    if (path.isEmpty())
        return;
    const bool json = path.endsWith(QStringLiteral(".jsonl"), Qt::CaseInsensitive)
                      || (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) && chosenFilter == jsonFilter);
    std::string content;
    if (json) {
        for (const ChangeRecord& record : records)
            content += changeRecordLine(record);
    } else {
        content = changeRecordsCsv(records);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content.data(), static_cast<qint64>(content.size())) < 0
        || !file.commit())
        showProgramMessage(parent, QString::fromLatin1(texts::SaveFailed).arg(path, file.errorString()));
}

} // namespace

std::vector<DeviceRecord> DiscoveryDialog::selectedRecords() const
{
    QModelIndexList rows = deviceList_->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    const std::vector<DeviceRecord> listed = listedRecords();
    std::vector<DeviceRecord> selected;
    for (const QModelIndex& index : rows) {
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

void DiscoveryDialog::assignAddresses()
{
    const std::vector<DeviceRecord> selected = selectedRecords();
    if (selected.empty())
        return;
    AssignAddressesDialog dialog(this, selected, listedRecords());
    if (dialog.exec() != QDialog::Accepted)
        return;

    RangeRun run(dialog.plan());
    BatchFlowHost host(this);
    const std::string defaultPassword = defaultDevicePassword(profile_);
    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("assignProgress"));
    progress.setWindowTitle(QString::fromLatin1(texts::AssignAddressesCaption));
    progress.setWindowModality(Qt::WindowModal);
    progress.setRange(0, static_cast<int>(run.size()));
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    keepTitleWhole(progress);
    std::vector<ChangeRecord> records;
    while (const RangeEntry* entry = run.next()) {
        // Between devices only: a change in hand is always finished.
        if (progress.wasCanceled()) {
            run.cancel();
            break;
        }
        progress.setValue(static_cast<int>(run.done()));
        progress.setLabelText(
            QString::fromLatin1(texts::AssignProgress)
                .arg(QString::fromStdString(macText(entry->device.mac)),
                     QString::fromStdString(platform::dottedQuadFromNetworkOrder(entry->settings.ipAddress))));
        const SetAddressRequest request{entry->settings, defaultPassword, entry->device.ipAddress != 0, true};
        ChangeRecord record = recordOf(*entry);
        fillOutcome(record, setDeviceAddress(request, host));
        run.finished(record.result == words::Ok);
        records.push_back(std::move(record));
        QCoreApplication::processEvents(); // a click on Cancel meanwhile
    }
    progress.setValue(static_cast<int>(run.size()));
    progress.close();

    QMessageBox summary(this);
    summary.setObjectName(QStringLiteral("assignSummary"));
    summary.setWindowTitle(QString::fromLatin1(texts::AssignSummaryCaption));
    summary.setTextFormat(Qt::PlainText);
    QString text = QString::fromLatin1(texts::AssignSummary).arg(run.succeeded()).arg(run.size());
    if (run.cancelled())
        text += QStringLiteral("\n") + QString::fromLatin1(texts::AssignCancelled);
    summary.setText(text);
    QStringList lines;
    for (const ChangeRecord& record : records)
        lines << QString::fromStdString(macText(record.mac) + " -> "
                                        + platform::dottedQuadFromNetworkOrder(record.planned.ipAddress) + ": "
                                        + record.message);
    summary.setDetailedText(lines.join(QLatin1Char('\n')));
    QPushButton* saveAs = summary.addButton(QString::fromLatin1(texts::SaveRecordAs), QMessageBox::ActionRole);
    saveAs->setObjectName(QStringLiteral("saveRecord"));
    summary.addButton(QMessageBox::Close);
    keepTitleWhole(summary);
    summary.exec();
    if (summary.clickedButton() == saveAs)
        saveRecords(this, records);
    if (run.succeeded() > 0)
        waitResponsively([] { deviceTable().clearAndRediscover(); });
}

} // namespace quillmere
