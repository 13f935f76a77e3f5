#include "ui/device_list_model.h"

#include <algorithm>
#include <numeric>

#include <QTextDocument>

#include "discovery/local_adapters.h"
#include "presentation/program_texts.h"
#include "ui/app_texts.h"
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
    for (std::size_t i = 0; i < RowPictures.size(); ++i)
        images_[i] = picture(RowPictures[i]);
}

int DeviceListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DeviceListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DeviceListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const DeviceRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return deviceText(row.text(index.column()).c_str());
    case Qt::DecorationRole:
        return index.column() == 0 ? QVariant(images_[static_cast<std::size_t>(row.picture())]) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ToolTipRole: {
        // Spelled out as markup, so that nothing in an adapter's name can act as markup.
        const QString tip = row.device ? answeredOnTip(*row.device) : statusToolTip_;
        return tip.isEmpty() ? QVariant() : QVariant(Qt::convertFromPlainText(tip, Qt::WhiteSpacePre));
    }
    default:
        return {};
    }
}

QVariant DeviceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(texts::ColumnHeadings[section]);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

void DeviceListModel::showStatus(StatusRow status, const QString& toolTip)
{
    beginResetModel();
    rows_.assign(1, statusRow(status));
    devices_.clear();
    statusToolTip_ = toolTip;
    endResetModel();
}

void DeviceListModel::rebuild(int column)
{
    // One walk under the table lock gives one consistent picture of the
    // table; the sort then works on the copies alone.
    auto devices = devicesFromTable();
    auto rows = rowsFor(devices);
    sortRows(rows, column);
    beginResetModel();
    devices_ = std::move(devices);  // moving the vector keeps its elements where the rows point
    rows_ = std::move(rows);
    endResetModel();
}

void DeviceListModel::sortBy(int column)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<std::size_t> order(rows_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return compareRows(rows_[a], rows_[b], column) < 0; });
    std::vector<int> newPlace(order.size());
    std::vector<DeviceRow> sorted;
    sorted.reserve(order.size());
    for (std::size_t place = 0; place < order.size(); ++place) {
        newPlace[order[place]] = static_cast<int>(place);
        sorted.push_back(rows_[order[place]]);
    }
    rows_ = std::move(sorted);
    // The selection stays on the row that moved, as a list view keeps it.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex& index : before)
        after.append(this->index(newPlace[static_cast<std::size_t>(index.row())], index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

DeviceListModel::State DeviceListModel::state() const
{
    if (rows_.empty())
        return State::Empty;
    if (rows_.front().device == nullptr)
        return rows_.front().status == StatusRow::Searching ? State::Searching : State::NothingFound;
    return State::Devices;
}

bool DeviceListModel::isDeviceRow(int row) const
{
    return row >= 0 && row < rowCount() && rows_[static_cast<std::size_t>(row)].device != nullptr;
}

} // namespace quillmere
