#pragma once
// Owner-drawn entries of the workshop's barcode-type and Data Matrix
// size/shape lists, for list views and combo boxes.
#include "barcodes/BarData.h"

#include <QImage>
#include <QStyledItemDelegate>

#include <array>
#include <memory>

// Each entry holds its barcode type number under Qt::UserRole; the delegate
// keeps one sample barcode object per type.
class TBarCodeListDelegate : public QStyledItemDelegate {
public:
    explicit TBarCodeListDelegate(QObject* parent = nullptr, const QImage& noBarCodeImg = QImage());
    ~TBarCodeListDelegate() override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QString Prefix, Suffix;

private:
    QImage fNoBarCodeImg;
    mutable std::array<std::unique_ptr<TBarcode>, BarCodeTypeCountValue> fSamples;
};

// Entries carry the roles the Data Matrix combo boxes fill (ecc200KindRole,
// ecc200CanFitRole); an entry without an object counts as fitting.
class TDataMatrixSizeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
