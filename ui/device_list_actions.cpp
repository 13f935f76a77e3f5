// The main window's list for daily work: F5, copying rows, the rows' context
// menu, saving the list and the search's wait.
#include "ui/discovery_dialog.h"

#include <algorithm>
#include <cstring>

#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QTreeView>

#include "discovery/device_table.h"
#include "presentation/device_json.h"
#include "protocol/message.h"
#include "protocol/timing.h"
#include "settings/user_settings.h"
#include "presentation/window_texts.h"
#include "ui/device_list_export.h"
#include "ui/device_list_model.h"
#include "ui/platform_qt/message_box.h"
#include "ui/quiet_wait_dialog.h"
#include "ui/table_access.h"

namespace quillmere {

// F5 clicks the Refresh button instead of calling the slot, so the key does nothing while that
// button is disabled.
void DiscoveryDialog::setUpListActions()
{
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(refresh, &QShortcut::activated, refreshButton_, &QPushButton::click);
    deviceList_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(deviceList_, &QWidget::customContextMenuRequested, this, &DiscoveryDialog::showRowMenu);
    // The menu from the keyboard too, at the selected row: Save List As is only there.
    auto* menuKey =
        new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), deviceList_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(menuKey, &QShortcut::activated, this, [this] {
        // A negative selectedRow(), as when nothing is selected, becomes row 0, so the menu then
        // opens over the first row.
        const QModelIndex current = model_->index(std::max(selectedRow(), 0), 0);
        showRowMenu(deviceList_->visualRect(current).center());
    });
}

void DiscoveryDialog::copyToClipboard(const QString& text)
{
    // An empty cell leaves the clipboard as it was instead of wiping it.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

// `position` is in the coordinates of the list's viewport, as both indexAt() and visualRect() use
// them.
void DiscoveryDialog::showRowMenu(const QPoint& position)
{
    // The row under the pointer (or, from the keyboard, the current row)
    // becomes the selected one, which the device actions act on.
    const QModelIndex clicked = deviceList_->indexAt(position);
    // A row that is already selected is left alone, so a right click inside a larger selection
    // does not shrink it to one row.
    if (clicked.isValid() && !deviceList_->selectionModel()->isRowSelected(clicked.row(), {}))
        selectRow(clicked.row());
    // Read only after the selection may have moved, so that the copy entries and the buttons'
    // actions mean the same row.
    const int row = selectedRow();
    // A click on the blank area keeps the old selection but has no valid index, which greys out
    // the device entries.
    const bool onDevice = clicked.isValid() && model_->isDeviceRow(row);

    QMenu menu(this);
    menu.setObjectName(QStringLiteral("rowMenu"));
    // The text is read when the entry is chosen, not when the menu is built. If the list has
    // become shorter by then, the index is invalid, the text empty and the clipboard untouched.
    const auto copyColumn = [this, row](int column) { copyToClipboard(model_->index(row, column).data().toString()); };
    menu.addAction(QString::fromLatin1(texts::CopyIpAddress), this, [=] { copyColumn(ColumnAddress); })
        ->setEnabled(onDevice);
    menu.addAction(QString::fromLatin1(texts::CopyMacAddress), this, [=] { copyColumn(ColumnMac); })
        ->setEnabled(onDevice);
    menu.addSeparator();
    // Clicking the window's own button keeps one path for the action. A button that gets disabled
    // while the menu is open ignores the click.
    menu.addAction(QString::fromLatin1(texts::ConfigureMenuItem), configureButton_, &QPushButton::click)
        ->setEnabled(onDevice && configureButton_->isEnabled());
    menu.addAction(QString::fromLatin1(texts::SetIpMenuItem), setIpButton_, &QPushButton::click)
        ->setEnabled(onDevice && setIpButton_->isEnabled());
    // This entry has no button of its own here and follows the enabled state of setIpButton_.
    menu.addAction(QString::fromLatin1(texts::AssignAddressesMenuItem), this, &DiscoveryDialog::assignAddresses)
        ->setEnabled(onDevice && setIpButton_->isEnabled());
    menu.addSeparator();
    // Saving concerns the whole list, so it depends on the list's state and not on the row that
    // was clicked.
    const bool anyDevice = model_->state() == DeviceListModel::State::Devices;
    menu.addAction(QString::fromLatin1(texts::SaveListAs), this, &DiscoveryDialog::saveListAs)->setEnabled(anyDevice);
    menu.addAction(QString::fromLatin1(texts::QuietWaitMenuItem), this, &DiscoveryDialog::chooseQuietWait);
    // Mapped through the viewport, since mapping through the view itself would be off by the
    // height of its header.
    menu.exec(deviceList_->viewport()->mapToGlobal(position));
}

// The records are copied out while the lock is held; matching them with the rows then works on the
// copies after the lock is released.
std::vector<DeviceRecord> DiscoveryDialog::listedRecords() const
{
    std::vector<DeviceRecord> stored = underTableLock([] {
        std::vector<DeviceRecord> records;
        deviceTable().forEachDevice([&](const DeviceView& device) { records.push_back(recordOf(device)); });
        return records;
    });
    return recordsOfRows(model_->rows(), stored);
}

void DiscoveryDialog::chooseQuietWait()
{
    QuietWaitDialog dialog(this, timing().quietWait);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::chrono::milliseconds wait = dialog.quietWait();
    storeQuietWaitSetting(profile_, wait);
    // Shown before the lock is asked for: that may block until a running cycle ends, and the old
    // rows would stand there meanwhile.
    showSearchingRow();
    // A cycle reads the wait under the table lock, which it holds until it ends.
    underTableLock([wait] { timing().quietWait = wait; });
    // Searches again at once, so that the list reflects the new wait.
    onRefresh();
}

void DiscoveryDialog::saveListAs()
{
    const QString csvFilter = QString::fromLatin1(texts::CsvFilter);
    const QString jsonFilter = QString::fromLatin1(texts::JsonFilter);
    QFileDialog dialog(this, QString::fromLatin1(texts::SaveListCaption));
    dialog.setObjectName(QStringLiteral("saveListDialog"));
    dialog.setWindowModality(Qt::WindowModal); // blocks its owner only
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({csvFilter, jsonFilter});
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    // Keeps the suffix the dialog adds in step with the chosen type. The lambda refers to locals
    // of this method, which is sound because the connection ends with the dialog.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        dialog.setDefaultSuffix(filter == jsonFilter ? QStringLiteral("json") : QStringLiteral("csv"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;

    QString path = dialog.selectedFiles().front();
    // The name's own suffix decides; without one, the chosen type, which
    // also gives the suffix where the desktop's own dialog added none.
    const bool json =
        path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive)
        || (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) && dialog.selectedNameFilter() == jsonFilter);
    // Only a name without any suffix gets one: "list" becomes "list.csv" or "list.json".
    // "list.txt" keeps its name and takes its content from the chosen type, while "list.csv" is
    // CSV even when the JSON type is chosen.
    if (QFileInfo(path).suffix().isEmpty())
        path += json ? QStringLiteral(".json") : QStringLiteral(".csv");
    // JSON is made from the full records of the device table, CSV from the model's rows.
    const QByteArray content =
        json ? QByteArray::fromStdString(jsonText(deviceListJson(listedRecords()))) : deviceListCsv(*model_);
    // QSaveFile writes to a temporary file and replaces the target only in commit(). After a
    // failed open, a short write or a failed commit, a file already at `path` keeps its old
    // content.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        showProgramMessage(this, QString::fromLatin1(texts::SaveFailed).arg(path, file.errorString()));
}

} // namespace quillmere
