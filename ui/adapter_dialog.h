#pragma once

#include <QDialog>

#include "discovery/adapter_choice.h"

class QListWidget;

namespace quillmere {

class Profile;

// "Choose Adapter for Discovery": shows the adapter choice and confirms it.
class AdapterDialog : public QDialog {
    Q_OBJECT
public:
    AdapterDialog(Profile& profile, QWidget* owner);

    void accept() override;

private:
    Profile& profile_;
    AdapterChoice choice_;
    QListWidget* list_;
};

} // namespace quillmere
