#pragma once
// Check box editor of boolean properties, with the value text beside it.
#include <QWidget>

class QCheckBox;

class QtBoolEdit : public QWidget
{
    Q_OBJECT
public:
    explicit QtBoolEdit(QWidget* parent = nullptr);

    bool isChecked() const;
    // Shows checked without announcing it.
    void setChecked(bool checked);
    bool textVisible() const { return m_textVisible; }
    void setTextVisible(bool visible);
    QCheckBox* checkBox() const { return m_checkBox; }

Q_SIGNALS:
    void toggled(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void updateText();
    QCheckBox* m_checkBox;
    bool m_textVisible = true;
};
