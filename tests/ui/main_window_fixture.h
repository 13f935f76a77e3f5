/*
 * Gives the main window tests a fresh window over an empty device table and stands in for the
 * discovery worker. A test puts records into the table, then calls update() or finished(), which
 * deliver the worker's messages synchronously, so the model can be checked on the next line.
 * Without such a message the rows keep showing what they copied before.
 */
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QTreeView>

#include "discovery/device_table.h"
#include "settings/settings_profile.h"
#include "tests/support/device_record_builder.h"
#include "tests/support/engine_state.h"
#include "tests/ui/ui_test_support.h"
#include "ui/device_list_model.h"
#include "ui/discovery_dialog.h"
#include "ui/platform_qt/window_messages.h"
#include "presentation/window_timing.h"

namespace quillmere::test {

// A main window over an empty device table, the refresh pause shortened, and
// the worker's two messages sent to it by hand.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        windowTiming().refreshPause = std::chrono::milliseconds(0);
        resetEngineState();
        window = std::make_unique<DiscoveryDialog>(profile);
    }

    void fillTable(int count, const char* prefix = "10.0.0.")
    {
        for (int i = 1; i <= count; ++i) {
            const std::string address = prefix + std::to_string(i);
            deviceTable().addOrReplace(deviceRecord(static_cast<std::uint8_t>(i)).ip(address.c_str()));
        }
    }

    void send(QEvent::Type type)
    {
        QEvent event(type);
        QCoreApplication::sendEvent(window.get(), &event);
    }
    void update() { send(updateDiscoveryMessage()); }
    void finished() { send(finishedDiscoveryMessage()); }

    int selectedRow() const
    {
        const auto rows = window->deviceList().selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.front().row();
    }
    void select(int row)
    {
        window->deviceList().selectionModel()->setCurrentIndex(
            window->model().index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    QPushButton* button(const char* name) const { return window->findChild<QPushButton*>(QString::fromLatin1(name)); }
    bool deviceButtonsEnabled() const
    {
        // Both buttons are expected to change together, so one of them answers for the pair.
        EXPECT_EQ(button("configure")->isEnabled(), button("setIp")->isEnabled());
        return button("configure")->isEnabled();
    }
    QString cell(int row, int column) const { return window->model().index(row, column).data().toString(); }

    SettingsProfile profile;
    // Declared after `profile`, so it is destroyed first and does not outlive the settings it was
    // built on.
    std::unique_ptr<DiscoveryDialog> window;
};

} // namespace quillmere::test
