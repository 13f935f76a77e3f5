#pragma once

#include <optional>
#include <vector>

#include <QDialog>
#include <QIcon>
#include <QTimer>

#include "presentation/device_list.h"
#include "protocol/device_record.h"
#include "ui/platform_qt/url_opener.h"

class QLabel;
class QPushButton;
class QTreeView;

namespace quillmere {

class DeviceListModel;
class Profile;

// The main window: the device list with its status rows, kept in step with
// the device table by the worker's two messages, and the device actions.
// What the list shows, which row is current, which buttons are enabled and
// what Refresh does are the list's (DeviceList); the window maps them onto
// its widgets.
class DiscoveryDialog : public QDialog, private ListHost {
    Q_OBJECT
public:
    explicit DiscoveryDialog(Profile& profile, QWidget* parent = nullptr);
    ~DiscoveryDialog() override;

    // The device of the selected row as the table holds it now, or none.
    void updateCurrentDevice();
    // Selects row 0 when no row is selected.
    void ensureRowSelected();
    const DeviceRecord* currentDevice() const { return currentDevice_ ? &*currentDevice_ : nullptr; }

    // Configure: makes sure the device has an address, probes it and opens
    // its web page.
    void configureDevice();
    // Assign Addresses: a range for the selected devices (several with Shift or Ctrl).
    void assignAddresses();
    // The selected devices, in list order.
    std::vector<DeviceRecord> selectedRecords() const;
    // Wait for Replies: asks for the search's quiet wait, keeps it in the
    // settings and searches again with it.
    void chooseQuietWait();

    void setUrlOpener(UrlOpener opener) { urlOpener_ = std::move(opener); }

    DeviceListModel& model() const { return *model_; }
    QTreeView& deviceList() const { return *deviceList_; }
    int sortColumn() const;

    // OK and Cancel (Escape, the close box) both end the program.
    void accept() override;
    void reject() override;

signals:
    // The window has been closed; the program ends.
    void closed();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The worker's two messages are acted on in the order they came, once no
    // wait is in progress and the table is free; until then they are owed.
    void runOwedUpdates();
    bool rebuildDeviceList();
    void onFinishedDiscovery();
    void onRefresh();
    void onColumnClick(int column);
    void onItemChanged();
    // The list's state on the widgets: the view's selection; the current
    // device looked up and the buttons enabled for it.
    void showSelection();
    void showButtons();
    void showList() override;
    void wait(const std::function<void()>& work) override;
    void onSetIpAddress();
    // The devices of the list's rows, with their MAC and address only.
    std::vector<DeviceRecord> listedDevices() const;
    // The same rows' whole records as the table holds them, in the list's order.
    std::vector<DeviceRecord> listedRecords() const;
    void setUpListActions();
    static void copyToClipboard(const QString& text);
    // The row menu at `position` in the list's viewport.
    void showRowMenu(const QPoint& position);
    void saveListAs();
    void onHelp();
    void showSearchingRow();
    void showStatusRow(StatusRow status, const QString& toolTip = {});
    // The hint under the list; hidden when empty.
    void showHint(const QString& hint);
    int selectedRow() const;
    void selectRow(int row);
    void layOut();
    void closeWindow();

    QPushButton* setIpButton_;
    QPushButton* configureButton_;
    QPushButton* refreshButton_;
    QPushButton* helpButton_;
    QTreeView* deviceList_;
    QLabel* picture_;
    QLabel* introduction_;
    QLabel* nothingFoundHint_;
    DeviceListModel* model_;
    QIcon appIcon_;
    std::optional<DeviceRecord> currentDevice_;
    Profile& profile_;
    UrlOpener urlOpener_ = openInBrowser;
    bool closed_ = false;
    bool rebuildOwed_ = false;
    bool finishedOwed_ = false;
    bool closeOwed_ = false;
    QTimer owedRetry_;
};

} // namespace quillmere
