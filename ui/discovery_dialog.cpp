#include "ui/discovery_dialog.h"

#include <algorithm>
#include <mutex>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>

#include "discovery/device_table.h"
#include "presentation/device_text.h"
#include "presentation/nothing_found_hint.h"
#include "ui/about_dialog.h"
#include "presentation/window_texts.h"
#include "ui/device_list_export.h"
#include "ui/device_list_model.h"
#include "ui/dialog_controls.h"
#include "ui/dialog_units.h"
#include "ui/pictures.h"
#include "ui/platform_qt/responsive_wait.h"
#include "ui/platform_qt/wait_cursor.h"
#include "ui/platform_qt/window_messages.h"
#include "ui/window_placement.h"
#include "presentation/window_timing.h"

namespace quillmere {

namespace {

// The template's size and the controls' distances from its bottom and right
// edges, in dialog units; the list takes whatever the window grows by.
constexpr int TemplateWidth = 437;
constexpr int TemplateHeight = 262;
constexpr int ListLeft = 7, ListTop = 75, ListWidth = 423, ListHeight = 159;
constexpr int ButtonTop = 242, ButtonHeight = 14;
constexpr int HintGap = 4;

// How often owed list updates look again for a free table.
constexpr std::chrono::milliseconds OwedRetryInterval{20};

QPushButton* windowButton(QWidget* parent, const char* text, const char* name)
{
    QPushButton* button = pushButton(parent, text, name);
    // The window has no default button; Enter clicks the focused one (see keyPressEvent).
    button->setAutoDefault(false);
    return button;
}

} // namespace

DiscoveryDialog::DiscoveryDialog(Profile& profile, QWidget* parent)
    : QDialog(parent), appIcon_(picture(Picture::Program)), profile_(profile)
{
    setObjectName(QStringLiteral("discoveryDialog"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    // Controls in template order, which is also the tab order.
    picture_ = new QLabel(this);
    picture_->setPixmap(bannerPicture());
    picture_->setAccessibleName(QString::fromLatin1(texts::BannerName));
    introduction_ =
        staticText(this, QString::fromLatin1(texts::Introduction), QStringLiteral("introduction"), Wrap::Yes);

    model_ = new DeviceListModel(this);
    deviceList_ = new QTreeView(this);
    deviceList_->setObjectName(QStringLiteral("deviceList"));
    deviceList_->setAccessibleName(QString::fromLatin1(texts::DeviceListName));
    deviceList_->setAccessibleDescription(QString::fromLatin1(texts::DeviceListDescription));
    deviceList_->setModel(model_);
    deviceList_->setRootIsDecorated(false);
    deviceList_->setItemsExpandable(false);
    deviceList_->setUniformRowHeights(true);
    deviceList_->setAllColumnsShowFocus(true);
    // A click selects one device, as ever; Shift and Ctrl add more for Assign Addresses.
    deviceList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    deviceList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    deviceList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    deviceList_->setIconSize(QSize(16, 16));
    deviceList_->setTextElideMode(Qt::ElideRight);
    deviceList_->header()->setSectionsClickable(true);
    deviceList_->header()->setSectionsMovable(false);
    // Product texts are the longest: the last column takes the room the window has.
    deviceList_->header()->setStretchLastSection(true);
    for (const ColumnEntry& column : columnEntries())
        deviceList_->header()->resizeSection(column.column, column.width);
    deviceList_->installEventFilter(this);
    // The reason nothing was found, where it is seen, and selectable so that
    // a firewall rule can be copied from it.
    nothingFoundHint_ = staticText(this, {}, QStringLiteral("nothingFoundHint"), Wrap::Yes);
    nothingFoundHint_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    nothingFoundHint_->setFocusPolicy(Qt::ClickFocus);
    nothingFoundHint_->setAccessibleName(QString::fromLatin1(texts::NothingFoundHintName));
    nothingFoundHint_->hide();

    configureButton_ = windowButton(this, texts::ConfigureButton, "configure");
    refreshButton_ = windowButton(this, texts::RefreshButton, "refresh");
    helpButton_ = windowButton(this, texts::HelpButton, "help");
    setIpButton_ = windowButton(this, texts::SetIpButton, "setIp");

    setWindowTitle(QString::fromLatin1(texts::MainTitle));
    setWindowIcon(appIcon_);
    const DialogUnits units(*this);
    setMinimumSize(units.size(TemplateWidth, TemplateHeight));
    resize(units.size(TemplateWidth, TemplateHeight));
    layOut();

    connect(deviceList_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (model_->list().activate(index.row()))
            configureDevice();
    });
    connect(deviceList_->header(), &QHeaderView::sectionClicked, this, &DiscoveryDialog::onColumnClick);
    connect(deviceList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DiscoveryDialog::onItemChanged);
    connect(configureButton_, &QPushButton::clicked, this, [this] {
        ensureRowSelected();
        configureDevice();
    });
    connect(refreshButton_, &QPushButton::clicked, this, &DiscoveryDialog::onRefresh);
    connect(helpButton_, &QPushButton::clicked, this, &DiscoveryDialog::onHelp);
    connect(setIpButton_, &QPushButton::clicked, this, &DiscoveryDialog::onSetIpAddress);
    setUpListActions();

    owedRetry_.setInterval(OwedRetryInterval);
    connect(&owedRetry_, &QTimer::timeout, this, &DiscoveryDialog::runOwedUpdates);

    // The list opens on "Searching..."; the device buttons stay enabled
    // until its first change.
    showButtons();
    deviceList_->setFocus();

    // Where the user left it; the first time, centred.
    if (const auto placement = storedWindowPlacement(profile_)) {
        resize(placement->size());
        if (windowPositionsKnown())
            move(placement->topLeft());
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

DiscoveryDialog::~DiscoveryDialog() = default;

void DiscoveryDialog::layOut()
{
    const DialogUnits units(*this);
    // Grow only beyond the template; everything else keeps its distance to
    // the top left (picture, text) or to the bottom left (buttons).
    const int extraWidth = std::max(0, width() - units.x(TemplateWidth));
    const int extraHeight = std::max(0, height() - units.y(TemplateHeight));

    picture_->move(units.x(7), units.y(7));
    picture_->resize(picture_->pixmap().size());
    units.place(*introduction_, 81, 16, 313, 50);
    const int listWidth = units.x(ListWidth) + extraWidth;
    int listHeight = units.y(ListHeight) + extraHeight;
    if (!nothingFoundHint_->isHidden()) {
        // Below the list, which then holds one status row and can spare the room.
        const int hintHeight = std::min(nothingFoundHint_->heightForWidth(listWidth), listHeight / 2);
        listHeight -= hintHeight + units.y(HintGap);
        nothingFoundHint_->setGeometry(units.x(ListLeft), units.y(ListTop) + listHeight + units.y(HintGap), listWidth,
                                       hintHeight);
    }
    deviceList_->setGeometry(units.x(ListLeft), units.y(ListTop), listWidth, listHeight);
    const auto placeButton = [&](QPushButton* button, int left, int buttonWidth) {
        button->setGeometry(units.x(left), units.y(ButtonTop) + extraHeight, units.x(buttonWidth),
                            units.y(ButtonHeight));
    };
    placeButton(configureButton_, 7, 64);
    placeButton(refreshButton_, 187, 64);
    placeButton(helpButton_, 380, 50);
    placeButton(setIpButton_, 75, 62);
}

void DiscoveryDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget()))
            focused->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DiscoveryDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layOut();
}

bool DiscoveryDialog::event(QEvent* event)
{
    if (event->type() == updateDiscoveryMessage()) {
        rebuildOwed_ = true;
        runOwedUpdates();
        return true;
    }
    if (event->type() == finishedDiscoveryMessage()) {
        finishedOwed_ = true;
        runOwedUpdates();
        return true;
    }
    return QDialog::event(event);
}

void DiscoveryDialog::runOwedUpdates()
{
    // A blocked window would act on them only after its wait: so does this one,
    // and the record an action works on is its own copy either way.
    if (closed_) {
        owedRetry_.stop();
        return;
    }
    if (responsiveWaitActive()) {
        owedRetry_.start();
        return;
    }
    if (closeOwed_) {
        closeWindow();
        return;
    }
    if (rebuildOwed_) {
        // A running discovery cycle holds the table; its "FinishedDiscovery"
        // follows at once when it ends, and the retry covers any other holder.
        if (!rebuildDeviceList()) {
            owedRetry_.start();
            return;
        }
        rebuildOwed_ = false;
    }
    if (finishedOwed_) {
        finishedOwed_ = false;
        onFinishedDiscovery();
    }
    owedRetry_.stop();
}

bool DiscoveryDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == deviceList_) {
        if (event->type() == QEvent::FocusIn) {
            ensureRowSelected();
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                configureDevice();
                return true;
            }
            // The whole row, not only the current cell as the view would.
            if (key->matches(QKeySequence::Copy)) {
                copyToClipboard(rowAsTabSeparatedText(*model_, selectedRow()));
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

int DiscoveryDialog::selectedRow() const
{
    const QModelIndexList rows = deviceList_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void DiscoveryDialog::selectRow(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    deviceList_->selectionModel()->setCurrentIndex(model_->index(row, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void DiscoveryDialog::showStatusRow(StatusRow status, const QString& toolTip)
{
    deviceList_->setUpdatesEnabled(false);
    model_->showStatus(status, toolTip);
    showHint(toolTip);
    deviceList_->setUpdatesEnabled(true);
    showButtons();
}

void DiscoveryDialog::showSelection()
{
    const int row = model_->list().selectedRow();
    if (row < 0)
        deviceList_->selectionModel()->clearSelection();
    else if (selectedRow() != row)
        selectRow(row);
}

void DiscoveryDialog::showButtons()
{
    currentDevice_ = model_->list().currentRecord(*this);
    const bool enabled = model_->list().deviceButtonsEnabled();
    configureButton_->setEnabled(enabled);
    setIpButton_->setEnabled(enabled);
}

void DiscoveryDialog::showList()
{
    showHint(QString::fromStdString(model_->list().hint()));
    showSelection();
    showButtons();
    // Shown before the wait that follows.
    deviceList_->repaint();
}

void DiscoveryDialog::wait(const std::function<void()>& work)
{
    WaitCursor busy;
    waitResponsively(work);
}

void DiscoveryDialog::showHint(const QString& hint)
{
    if (hint == nothingFoundHint_->text() && nothingFoundHint_->isHidden() == hint.isEmpty())
        return;
    nothingFoundHint_->setText(hint);
    nothingFoundHint_->setVisible(!hint.isEmpty());
    layOut();
}

void DiscoveryDialog::showSearchingRow()
{
    showStatusRow(StatusRow::Searching);
}

bool DiscoveryDialog::rebuildDeviceList()
{
    // Held until the selection's lookup is done, so that the rows and the
    // current device come from the same picture of the table.
    std::unique_lock lock(tableLock(), std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    // Replies stored from here on post a new message.
    updateDiscoveryPending().store(false);
    deviceList_->setUpdatesEnabled(false);
    model_->rebuild(sortColumn());
    showHint(deviceTable().cut() ? QString::fromLatin1(texts::ListCut).arg(MaxDevices) : QString());
    showSelection();
    deviceList_->setUpdatesEnabled(true);
    showButtons();
    return true;
}

void DiscoveryDialog::onFinishedDiscovery()
{
    if (deviceTable().count() != 0)
        return;
    // Why nothing answered, for a user who has no terminal to read it on.
    showStatusRow(StatusRow::NothingFound,
                  QString::fromStdString(nothingFoundHint(texts::OtherAdapterAdvice, texts::SlowLinkAdvice)));
}

void DiscoveryDialog::onRefresh()
{
    WaitCursor busy;
    model_->refresh(*this, windowTiming().refreshPause);
}

void DiscoveryDialog::ensureRowSelected()
{
    model_->list().ensureSelected();
    showSelection();
    showButtons();
}

void DiscoveryDialog::onColumnClick(int column)
{
    model_->sortBy(column);
}

int DiscoveryDialog::sortColumn() const
{
    return model_->list().sortColumn();
}

void DiscoveryDialog::onItemChanged()
{
    // The view's selection; with several rows (Assign Addresses) the first is current.
    model_->list().select(selectedRow());
    showButtons();
}

void DiscoveryDialog::updateCurrentDevice()
{
    currentDevice_ = model_->list().currentRecord(*this);
}

void DiscoveryDialog::onHelp()
{
    AboutDialog about(this);
    about.exec();
}

void DiscoveryDialog::closeWindow()
{
    if (closed_)
        return;
    closed_ = true;
    // A maximised or minimised window keeps the place stored before.
    if (isVisible() && windowState() == Qt::WindowNoState)
        storeWindowPlacement(profile_, QRect(pos(), size()));
    emit closed();
    hide();
}

void DiscoveryDialog::accept()
{
    closeWindow();
}

void DiscoveryDialog::reject()
{
    closeWindow();
}

void DiscoveryDialog::closeEvent(QCloseEvent* event)
{
    // The close box during a wait takes effect once the wait is over, as it
    // would for a blocked window.
    if (responsiveWaitActive()) {
        closeOwed_ = true;
        owedRetry_.start();
        event->ignore();
        return;
    }
    closeWindow();
    event->accept();
}

} // namespace quillmere
