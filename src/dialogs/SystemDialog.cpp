#include "dialogs/SystemDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/Exceptions.h"
#include "controls/ParameterText.h"
#include "simulation/CustomSystem.h"
#include "simulation/SystemGallery.h"

namespace {

const QString kInvalidStyle = QStringLiteral("QLineEdit, QComboBox { border: 2px solid red; }");
constexpr TColor kInvalidBorder = 0x0000FF;  // red

QString PointText(const TState& p)
{
    return QStringLiteral("%1, %2, %3").arg(ParameterToText(p[0]), ParameterToText(p[1]), ParameterToText(p[2]));
}

TNuR ReadValue(const QString& text)
{
    const qsizetype slash = text.indexOf(u'/');
    if (slash < 0)
        return TextToParameter(text.trimmed());
    const TNuR denominator = TextToParameter(text.mid(slash + 1).trimmed());
    return TextToParameter(text.left(slash).trimmed()) / denominator;
}

}  // namespace

QString ParametersToText(const std::vector<std::pair<std::string, TNuR>>& parameters)
{
    QStringList items;
    for (const auto& [name, value] : parameters)
        items << QString::fromStdString(name) + QStringLiteral(" = ") + ParameterToText(value);
    return items.join(QStringLiteral("; "));
}

std::vector<std::pair<std::string, TNuR>> TextToParameters(const QString& text)
{
    std::vector<std::pair<std::string, TNuR>> parameters;
    for (const QString& item : text.split(u';', Qt::SkipEmptyParts)) {
        if (item.trimmed().isEmpty())
            continue;
        const qsizetype equals = item.indexOf(u'=');
        const QString name = item.left(equals).trimmed();
        if (equals < 0 || name.isEmpty())
            throw EConvertError("'" + item.trimmed().toStdString() +
                                "' is not of the form name = value (items are separated by ';')");
        try {
            parameters.emplace_back(name.toStdString(), ReadValue(item.mid(equals + 1)));
        } catch (const EConvertError& e) {
            throw EConvertError(name.toStdString() + ": " + e.what() + " (a number such as 2.5 or a fraction such as 8/3)");
        }
    }
    return parameters;
}

TSystemDialog::TSystemDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SystemDialog"));
    setWindowTitle(QStringLiteral("System"));
    auto* form = new QFormLayout;
    m_system = new QComboBox(this);
    m_system->setObjectName(QStringLiteral("SystemBox"));
    for (const TSystemDescriptor& system : BuiltInSystems())
        m_system->addItem(QString::fromStdString(system.DisplayName), QString::fromStdString(system.Name));
    m_system->addItem(QStringLiteral("Custom"), QString());
    form->addRow(QStringLiteral("&System:"), m_system);
    m_builtInEquations = new QLabel(this);
    m_builtInEquations->setObjectName(QStringLiteral("EquationsLabel"));
    form->addRow(QStringLiteral("Equations:"), m_builtInEquations);
    const char16_t* captions[3] = {u"dx/dt", u"dy/dt", u"dz/dt"};
    for (int i = 0; i < 3; ++i) {
        TNuEdit& edit = m_equations[static_cast<std::size_t>(i)];
        edit.setParent(this);
        edit.setObjectName(QStringLiteral("Equation%1").arg(i));
        edit.SetCaption(QString::fromUtf16(captions[i]));
        edit.SetTabStop(true);
        edit.setMinimumSize(420, 33);
        form->addRow(&edit);
    }
    m_parameters.setParent(this);
    m_parameters.setObjectName(QStringLiteral("ParametersEdit"));
    m_parameters.SetCaption(QStringLiteral("Parameters"));
    m_parameters.SetTabStop(true);
    m_parameters.setMinimumSize(420, 33);
    form->addRow(&m_parameters);
    const auto lineEdit = [this](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    m_initialPoint = lineEdit("InitialPointEdit");
    form->addRow(QStringLiteral("&Initial point (x, y, z):"), m_initialPoint);
    m_integrator = new QComboBox(this);
    m_integrator->setObjectName(QStringLiteral("IntegratorBox"));
    m_integrator->addItem(QStringLiteral("Forward Euler"), static_cast<int>(TIntegrator::Euler));
    m_integrator->addItem(QStringLiteral("Runge–Kutta, 4th order"), static_cast<int>(TIntegrator::RungeKutta4));
    m_integrator->addItem(QStringLiteral("Dormand–Prince 5(4), adaptive"),
                          static_cast<int>(TIntegrator::DormandPrince54));
    form->addRow(QStringLiteral("I&ntegrator:"), m_integrator);
    m_step = lineEdit("StepEdit");
    form->addRow(QStringLiteral("S&tep:"), m_step);
    m_steps = lineEdit("StepsEdit");
    form->addRow(QStringLiteral("Number of st&eps:"), m_steps);
    m_tolerance = lineEdit("ToleranceEdit");
    form->addRow(QStringLiteral("T&olerance (Dormand–Prince):"), m_tolerance);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("MessageLabel"));
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #c00000;"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_message);
    layout->addWidget(buttons);

    connect(m_system, &QComboBox::activated, this, &TSystemDialog::SystemChosen);
    connect(m_integrator, &QComboBox::currentIndexChanged, this, [this] {
        m_tolerance->setEnabled(m_integrator->currentData().toInt() == static_cast<int>(TIntegrator::DormandPrince54));
    });

    // Enter in any field means OK and Esc means Cancel, whatever the field
    // would do with the key (the maths edits keep both for themselves).
    for (QWidget* field : std::initializer_list<QWidget*>{m_system, &m_equations[0], &m_equations[1], &m_equations[2],
                                                          &m_parameters, m_initialPoint, m_integrator, m_step, m_steps,
                                                          m_tolerance})
        field->installEventFilter(this);
    // A field mended after a refused OK loses its red frame and the message.
    // The three equations are marked together, so any of them mends them.
    const auto isEquation = [this](const QWidget* w) {
        return w == &m_equations[0] || w == &m_equations[1] || w == &m_equations[2];
    };
    const auto mended = [this, isEquation](QWidget* field) {
        return [this, field, isEquation] {
            if (m_marked && (m_marked == field || (isEquation(m_marked) && isEquation(field))))
                ClearMarks();
        };
    };
    for (QLineEdit* edit : {m_initialPoint, m_step, m_steps, m_tolerance})
        connect(edit, &QLineEdit::textEdited, this, mended(edit));
    for (TNuEdit* edit : {&m_equations[0], &m_equations[1], &m_equations[2], &m_parameters})
        connect(edit, &TNuEdit::OnChange, this, mended(edit));
}

bool TSystemDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            accept();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TSystemDialog::IsCustom() const { return m_system->currentData().toString().isEmpty(); }

void TSystemDialog::SetRequest(const TTrajectoryRequest& request)
{
    m_shown = request;
    const TResolvedSystem system = ResolveSystem(request);
    const bool custom = !request.Equations.empty();
    m_system->setCurrentIndex(custom ? m_system->count() - 1
                                     : m_system->findData(QString::fromStdString(request.System)));
    std::vector<std::pair<std::string, TNuR>> values;
    for (const TSystemParameter& p : system.Descriptor.Parameters)
        values.emplace_back(custom ? p.Name : p.DisplayName, p.Value);
    m_shownParameters = ParametersToText(values);
    m_parameters.SetText(m_shownParameters);
    ShowEquations(system.Descriptor.TypedEquations);
    m_shownInitialPoint = PointText(system.InitialPoint);
    m_initialPoint->setText(m_shownInitialPoint);
    m_integrator->setCurrentIndex(m_integrator->findData(static_cast<int>(system.Integration.Method)));
    m_shownStep = ParameterToText(system.Integration.Step);
    m_step->setText(m_shownStep);
    m_steps->setText(QString::number(request.Steps));
    m_tolerance->setText(ParameterToText(request.Tolerance));
    m_tolerance->setEnabled(system.Integration.Method == TIntegrator::DormandPrince54);
    const QString equations = custom ? QStringLiteral("as typed below")
                                     : QString::fromStdString(system.Descriptor.Equations);
    m_builtInEquations->setText(equations);
    for (TNuEdit& edit : m_equations)
        edit.SetEnabled(custom);
    ClearMarks();
}

void TSystemDialog::SystemChosen(int index)
{
    ClearMarks();
    const bool custom = IsCustom();
    for (TNuEdit& edit : m_equations)
        edit.SetEnabled(custom);
    if (custom) {
        if (!m_shown.Equations.empty()) {
            SetRequest(m_shown);
            return;
        }
        // Typed equations start from the system the window shows (not from the
        // last one passed on the way down the list): its equations, its
        // parameters by their shown names, its point, integrator and step.
        const TResolvedSystem shown = ResolveSystem(m_shown);
        m_builtInEquations->setText(QStringLiteral("as typed below"));
        ShowEquations(shown.Descriptor.TypedEquations);
        m_parameters.SetText(m_shownParameters);
        m_initialPoint->setText(m_shownInitialPoint);
        m_integrator->setCurrentIndex(m_integrator->findData(static_cast<int>(shown.Integration.Method)));
        m_step->setText(m_shownStep);
        return;
    }
    const TSystemDescriptor& system = BuiltInSystems()[static_cast<std::size_t>(index)];
    m_builtInEquations->setText(QString::fromStdString(system.Equations));
    ShowEquations(system.TypedEquations);
    if (m_shown.Equations.empty() && system.Name == m_shown.System) {
        SetRequest(m_shown);
        return;
    }
    std::vector<std::pair<std::string, TNuR>> values;
    for (const TSystemParameter& p : system.Parameters)
        values.emplace_back(p.DisplayName, p.Value);
    m_classicParameters = ParametersToText(values);
    m_classicInitialPoint = PointText(system.InitialPoint);
    m_classicStep = ParameterToText(system.Step);
    m_parameters.SetText(m_classicParameters);
    m_initialPoint->setText(m_classicInitialPoint);
    m_integrator->setCurrentIndex(m_integrator->findData(static_cast<int>(system.Integrator)));
    m_step->setText(m_classicStep);
}

void TSystemDialog::ShowEquations(const std::array<std::string, 3>& equations)
{
    for (std::size_t i = 0; i < 3; ++i)
        m_equations[i].SetText(QString::fromStdString(equations[i]));
}

QString TSystemDialog::Message() const { return m_message->text(); }

void TSystemDialog::ClearMarks()
{
    m_marked = nullptr;
    m_message->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{m_system, m_initialPoint, m_step, m_steps, m_tolerance})
        w->setStyleSheet({});
    for (TNuEdit& edit : m_equations)
        edit.SetBorderColor(TNuEdit::kDefaultBorderColor);
    m_parameters.SetBorderColor(TNuEdit::kDefaultBorderColor);
}

void TSystemDialog::MarkField(TField field, const QString& message)
{
    m_message->setText(message);
    QWidget* focus = nullptr;
    switch (field) {
    case TField::System: focus = m_system; break;
    case TField::Equations:
        for (TNuEdit& edit : m_equations)
            edit.SetBorderColor(kInvalidBorder);
        focus = &m_equations[0];
        // The message names the equation at fault: focus that one.
        for (int i = 0; i < 3; ++i)
            if (message.contains(QStringLiteral("d%1/dt").arg(QChar(u'x' + i)))) {
                focus = &m_equations[static_cast<std::size_t>(i)];
                for (int j = 0; j < 3; ++j)
                    if (j != i)
                        m_equations[static_cast<std::size_t>(j)].SetBorderColor(TNuEdit::kDefaultBorderColor);
                break;
            }
        break;
    case TField::Parameters:
        m_parameters.SetBorderColor(kInvalidBorder);
        focus = &m_parameters;
        break;
    case TField::InitialPoint: focus = m_initialPoint; break;
    case TField::Step: focus = m_step; break;
    case TField::Steps: focus = m_steps; break;
    case TField::Tolerance: focus = m_tolerance; break;
    }
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QComboBox*>(focus))
        focus->setStyleSheet(kInvalidStyle);
    m_marked = focus;
    focus->setFocus(Qt::OtherFocusReason);
}

bool TSystemDialog::ReadRequest()
{
    ClearMarks();
    TTrajectoryRequest request = m_shown;
    request.Parameters.clear();
    const bool custom = IsCustom();
    if (custom) {
        request.Equations = QStringLiteral("dx = %1; dy = %2; dz = %3")
                                .arg(m_equations[0].Text(), m_equations[1].Text(), m_equations[2].Text())
                                .toStdString();
    } else {
        request.Equations.clear();
        request.System = m_system->currentData().toString().toStdString();
    }
    const bool sameSystem = custom ? !m_shown.Equations.empty() : m_shown.Equations.empty() && request.System == m_shown.System;
    // Another built-in system with its classic values as shown: its own values, exactly.
    const bool classic = !sameSystem && !custom;
    try {
        if (sameSystem && m_parameters.Text() == m_shownParameters)
            request.Parameters = m_shown.Parameters;  // exact values kept
        else if (!(classic && m_parameters.Text() == m_classicParameters))
            request.Parameters = TextToParameters(m_parameters.Text());
    } catch (const EConvertError& e) {
        MarkField(TField::Parameters, QStringLiteral("Parameters: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    if (classic && m_initialPoint->text() == m_classicInitialPoint)
        request.InitialPoint.reset();
    else if (!(sameSystem && m_initialPoint->text() == m_shownInitialPoint)) {
        TNuRArray point;
        if (!TextToInitialPoint(m_initialPoint->text(), point)) {
            MarkField(TField::InitialPoint, InitialPointTextError(m_initialPoint->text()));
            return false;
        }
        request.InitialPoint = TState{point[0], point[1], point[2]};
    }
    if (classic && m_step->text() == m_classicStep)
        request.Step.reset();
    else if (!(sameSystem && m_step->text() == m_shownStep)) {
        const QString error = ParameterTextError(QStringLiteral("The step"), m_step->text());
        if (!error.isEmpty()) {
            MarkField(TField::Step, error);
            return false;
        }
        request.Step = TextToParameter(m_step->text());
    }
    bool ok = false;
    request.Steps = m_steps->text().trimmed().toLongLong(&ok);
    if (!ok) {
        MarkField(TField::Steps, QStringLiteral("The number of steps '%1' is not a whole number; it takes 1 to %2.")
                                     .arg(m_steps->text())
                                     .arg(kMaxSteps));
        return false;
    }
    request.Integrator = static_cast<TIntegrator>(m_integrator->currentData().toInt());
    if (m_tolerance->text() != ParameterToText(m_shown.Tolerance)) {
        const QString error = ParameterTextError(QStringLiteral("The tolerance"), m_tolerance->text());
        if (!error.isEmpty()) {
            MarkField(TField::Tolerance, error);
            return false;
        }
        request.Tolerance = TextToParameter(m_tolerance->text());
    }
    try {
        ResolveSystem(request);
    } catch (const ETrajectoryRequestError& e) {
        const QString message = QString::fromUtf8(e.what());
        switch (e.Setting()) {
        case TRequestSetting::System: MarkField(TField::System, message); break;
        case TRequestSetting::Equations: MarkField(TField::Equations, message); break;
        case TRequestSetting::InitialPoint: MarkField(TField::InitialPoint, message); break;
        case TRequestSetting::Step: MarkField(TField::Step, message); break;
        case TRequestSetting::Steps: MarkField(TField::Steps, message); break;
        case TRequestSetting::Tolerance: MarkField(TField::Tolerance, message); break;
        default: MarkField(TField::Parameters, message); break;
        }
        return false;
    }
    m_result = request;
    return true;
}

void TSystemDialog::done(int result)
{
    if (result == QDialog::Accepted && !ReadRequest())
        return;
    QDialog::done(result);
}
