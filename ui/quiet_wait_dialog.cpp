/*
 * Builds a dialog around one spin box that holds the wait in whole milliseconds. The caller passes
 * the current wait to the constructor and reads the edited one back through quietWait().
 */
#include "ui/quiet_wait_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "protocol/timing.h"
#include "presentation/quiet_wait_field.h"
#include "presentation/window_texts.h"
#include "ui/dialog_controls.h"
#include "ui/title_bar.h"

namespace quillmere {

QuietWaitDialog::QuietWaitDialog(QWidget* parent, std::chrono::milliseconds current) : QDialog(parent)
{
    setObjectName(QStringLiteral("quietWaitDialog"));
    setWindowModality(Qt::WindowModal); // blocks its owner only
    setWindowTitle(QString::fromLatin1(texts::QuietWaitCaption));

    auto* layout = new QVBoxLayout(this);
    QLabel* prompt = staticText(this, QString::fromLatin1(texts::QuietWaitPrompt), QStringLiteral("prompt"), Wrap::Yes);
    layout->addWidget(prompt);

    wait_ = new QSpinBox(this);
    wait_->setObjectName(QStringLiteral("quietWait"));
    // The range must come before the value: a spin box clamps setValue() to its range, by default
    // 0 to 99, so 500 would turn into 99.
    wait_->setRange(static_cast<int>(ShortestQuietWait.count()), static_cast<int>(LongestQuietWait.count()));
    wait_->setSingleStep(static_cast<int>(QuietWaitStep.count()));
    wait_->setSuffix(QString::fromLatin1(texts::MillisecondsSuffix));
    wait_->setValue(static_cast<int>(current.count()));
    wait_->setAccessibleName(QString::fromLatin1(texts::QuietWaitFieldName));
    prompt->setBuddy(wait_);
    layout->addWidget(wait_);

    layout->addWidget(okCancelButtons(*this));
    // Wide enough that the prompt wraps into a few lines rather than many.
    setMinimumWidth(fontMetrics().averageCharWidth() * 48);
    // The layout dictates the dialog's size from its contents, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    keepTitleWhole(*this);
    // Selects the number without its suffix, so the first digit typed replaces the old value.
    wait_->selectAll();
    wait_->setFocus();
}

std::chrono::milliseconds QuietWaitDialog::quietWait() const
{
    // The spin box keeps its value inside the range set above, so no check is needed here.
    return std::chrono::milliseconds(wait_->value());
}

} // namespace quillmere
