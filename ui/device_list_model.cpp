/*
 * Presents a DeviceList to Qt's views: the read methods answer from list_, and each change to it
 * is wrapped in the reset or layout signals that views need to keep their indexes valid. A rebuild
 * copies the device table first and swaps the rows inside a reset. A refresh ends its reset
 * partway, through a ListHost placed in front of the window's own. Sorting uses a layout change
 * instead, so that the selection survives. statusToolTip_ belongs to the status row in list_ and
 * is set along with it.
 */
#include "ui/device_list_model.h"

#include <algorithm>

#include <QTextDocument>

#include "discovery/local_adapters.h"
#include "presentation/program_texts.h"
#include "presentation/window_texts.h"
#include "ui/device_qstring.h"
#include "ui/pictures.h"

namespace quillmere {

namespace {

// The window's picture for each RowPicture.
constexpr std::array<Picture, RowPictureCount> RowPictures = {Picture::Device, Picture::Exclamation,
                                                              Picture::Binoculars, Picture::Exclamation};

// Which adapter a device row's device answered on, asked when the tooltip shows.
QString answeredOnTip(const ListedDevice& device)
{
    const std::string adapters = answeredOnText(device.receivedOn, device.alsoReceivedOn, localAdapters());
    return adapters.empty() ? QString() : QString::fromStdString(texts::AnsweredOn + adapters);
}

} // namespace

DeviceListModel::DeviceListModel(QObject* parent) : QAbstractTableModel(parent)
{
    // images_ is indexed by the numeric value of RowPicture, so RowPictures has to stay in the
    // order of that enum.
    for (std::size_t i = 0; i < RowPictures.size(); ++i)
        images_[i] = picture(RowPictures[i]);
}

int DeviceListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : list_.rowCount();
}

int DeviceListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DeviceListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const DeviceRow& row = list_.row(index.row());
    switch (role) {
    case Qt::DisplayRole: return deviceText(row.text(index.column()).c_str());
    case Qt::DecorationRole:
        return index.column() == 0 ? QVariant(images_[static_cast<std::size_t>(row.picture())]) : QVariant();
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    // A row without a device is a status row and shows the tip that was stored with the status.
    case Qt::ToolTipRole: {
        // Spelled out as markup, so that nothing in an adapter's name can act as markup.
        const QString tip = row.device ? answeredOnTip(*row.device) : statusToolTip_;
        return tip.isEmpty() ? QVariant() : QVariant(Qt::convertFromPlainText(tip, Qt::WhiteSpacePre));
    }
    default: return {};
    }
}

QVariant DeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // columnEntry() is dereferenced below, so a section outside 0 to ColumnCount - 1 has to be
    // turned away first.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(columnEntry(section)->heading);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

void DeviceListModel::showStatus(StatusRow status, const QString& toolTip)
{
    beginResetModel();
    // Any status other than NothingFound takes the searching path, StatusRow::None included.
    if (status == StatusRow::NothingFound)
        list_.finished(0, toolTip.toStdString());
    else
        list_.refreshing();
    statusToolTip_ = toolTip;
    endResetModel();
}

void DeviceListModel::rebuild(int column)
{
    // One walk under the table lock gives one consistent picture of the
    // table; the sort then works on the copies alone.
    auto devices = devicesFromTable();
    // The reset starts only after the copy is made, so views are not left in mid-reset while the
    // table is being read.
    beginResetModel();
    list_.sortBy(column);
    list_.update(std::move(devices));
    endResetModel();
}

void DeviceListModel::refresh(ListHost& host, std::chrono::milliseconds pause)
{
    // Ends the view's reset once the list has changed, then lets the window show it.
    class ResetEnding : public ListHost {
    public:
        ResetEnding(DeviceListModel& model, ListHost& window) : model_(model), window_(window) {}
        void showList() override
        {
            model_.endResetModel();
            window_.showList();
        }
        void wait(const std::function<void()>& work) override { window_.wait(work); }

    private:
        DeviceListModel& model_;
        ListHost& window_;
    };
    ResetEnding ending(*this, host);
    // The matching endResetModel() is in ResetEnding::showList(), so list_.refresh() has to call
    // showList() exactly once, and before it returns, since `ending` lives on this stack.
    beginResetModel();
    // Otherwise the tip of an earlier status would show over the "Searching..." row.
    statusToolTip_.clear();
    list_.refresh(ending, pause);
}

void DeviceListModel::sortBy(int column)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Rows are recognised again by their device pointer, which works only while list_.sortBy()
    // moves the rows and leaves the devices where they are.
    std::vector<const ListedDevice*> before;
    for (const DeviceRow& row : list_.rows())
        before.push_back(row.device);
    list_.sortBy(column);
    // The selection stays on the row that moved, as a list view keeps it.
    std::vector<int> newPlace(before.size());
    // Maps each old row to its new one: if A, B, C becomes C, A, B, newPlace is {1, 2, 0}. A lone
    // status row has a null pointer, which matches itself.
    for (int place = 0; place < list_.rowCount(); ++place) {
        const auto old = std::find(before.begin(), before.end(), list_.row(place).device);
        newPlace[static_cast<std::size_t>(old - before.begin())] = place;
    }
    // Collected after layoutAboutToBeChanged, because selection models turn their ranges into
    // persistent indexes on that signal.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    for (const QModelIndex& index : from)
        to.append(this->index(newPlace[static_cast<std::size_t>(index.row())], index.column()));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

DeviceListModel::State DeviceListModel::state() const
{
    // The status is asked before the count, since a status row counts as a row too.
    switch (list_.status()) {
    case StatusRow::Searching: return State::Searching;
    case StatusRow::NothingFound: return State::NothingFound;
    case StatusRow::None: break;
    }
    return list_.rowCount() == 0 ? State::Empty : State::Devices;
}

bool DeviceListModel::isDeviceRow(int row) const
{
    // The range check comes first because it guards the list_.row() call.
    return row >= 0 && row < rowCount() && list_.row(row).device != nullptr;
}

} // namespace quillmere
