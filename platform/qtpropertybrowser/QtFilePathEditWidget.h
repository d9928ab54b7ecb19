#pragma once
// Editor of a file path: a line edit with a "..." button that opens a file
// chooser at the current path with the property's filter.
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

class QtFilePathEditWidget : public QWidget
{
    Q_OBJECT
public:
    // Replaces QFileDialog::getOpenFileName (parent, caption, start
    // location, filter); a null result means cancelled. For tests; an empty
    // function restores the dialog.
    using FileChooser = std::function<QString(QWidget*, const QString&, const QString&, const QString&)>;
    static void setFileChooser(const FileChooser& chooser);

    explicit QtFilePathEditWidget(QWidget* parent = nullptr);

    QString filter() const { return m_filter; }
    void setFilter(const QString& filter) { m_filter = filter; }
    QString text() const;
    // Shows text without announcing it.
    void setText(const QString& text);
    QLineEdit* lineEdit() const { return m_lineEdit; }
    QToolButton* button() const { return m_button; }

Q_SIGNALS:
    void valueChanged(const QString& value);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private Q_SLOTS:
    void buttonClicked();
    void getEditText();

private:
    QLineEdit* m_lineEdit;
    QString m_filter;
    QToolButton* m_button;
};
