// The report title dialog: the report's title (15 characters), its comment
// (100 characters, wrapped as typed) and the privacy-mask choices, asked
// before the preview opens. OK rebuilds the comment from the lines the edit
// box shows, so the report breaks it where the box did.
//
// The page-count confirmation of the preview's PRINT button is here too.
#pragma once

#include <QDialog>
#include <QTextEdit>
#include <QStringList>

#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QComboBox;
class QPushButton;

namespace tl {

// The lines a text edit shows: each paragraph as its layout breaks it (a
// wrapped line counts as several).
QStringList DisplayedLines(const QTextEdit& edit);
// The displayed lines with trailing white space dropped, joined with CR LF.
QString JoinDisplayedLines(const QStringList& lines);

// A multi-line plain-text edit whose typing, pasting and dropping stop at a
// number of characters (a line end counts two, as CR LF); text put in by code
// is kept whole. It shows the report's face and wraps its lines where a
// printed comment line ends, so that a line it shows is printed as one.
class CommentEdit : public QTextEdit {
    Q_OBJECT
public:
    CommentEdit(int maxChars, QWidget* parent = nullptr);
    // Shows the text in `font` and wraps it at the report's comment width in
    // that font.
    void SetReportFont(const QFont& font);
    // The characters the text takes as stored (CR LF line ends).
    static int StoredLength(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    int room() const;
    int m_maxChars;
};

class CDlgPrintTitle : public QDialog {
    Q_OBJECT
public:
    // Control identifiers (object names "ctl<id>").
    enum : int {
        kTitleLabel = 1239,
        kTitle = 1181,
        kInternalLabel = 1235,
        kComment = 1179,
        kExternalLabel = 1236,
        kSecondComment = 1180,
        kCamera1 = 1114,  // to 1121 for camera 8
        kMap = 1122,
        kGraph = 1123,
        kMosaic = 1085,
        kBackupMosaic = 1089,
        kOk = 1,
        kCancel = 2,
    };
    static constexpr int kTitleLimit = 15;
    static constexpr int kCommentLimit = 100;

    explicit CDlgPrintTitle(QWidget* parent = nullptr);

    // Set by the caller before DoModal, read after OK.
    QString title;
    QString comment;
    QString secondComment;
    std::uint16_t cameraMask = 0;
    int mosaic = 1;
    int backupMosaic = 0;
    int mapFlag = 1;
    int graphFlag = 1;

    // Fills the controls and runs the dialog; IDOK or IDCANCEL.
    int DoModal();
    // Fills the controls from the members (DoModal does it).
    void InitDialog();
    void OnOK();

    QLineEdit* TitleEdit() const { return m_title; }
    CommentEdit* CommentBox() const { return m_comment; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QLabel* m_titleLabel;
    QLineEdit* m_title;
    QLabel* m_internal;
    CommentEdit* m_comment;
    QLabel* m_external;
    CommentEdit* m_secondComment;
    QCheckBox* m_cameras[8];
    QCheckBox* m_map;
    QCheckBox* m_graph;
    QCheckBox* m_mosaic;
    QCheckBox* m_backupMosaic;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

class CDlgPrintPage : public QDialog {
    Q_OBJECT
public:
    enum : int { kPagesLabel = 1236, kQuestion = 1238, kPageList = 1162, kOk = 1, kCancel = 2 };

    explicit CDlgPrintPage(QWidget* parent = nullptr);

    int pageCount = 1;  // set before DoModal; after OK the pages chosen

    int DoModal();
    void InitDialog();
    void OnOK();

    QLabel* PagesLabel() const { return m_pages; }

private:
    QLabel* m_pages;
    QLabel* m_question;
    QComboBox* m_list;
};

}  // namespace tl
