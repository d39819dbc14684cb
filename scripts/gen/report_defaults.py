#!/usr/bin/env python3
"""Writes the fifteen default print templates into report/ (UTF-8 JSON).

Run from the repository folder: python3 scripts/gen/report_defaults.py
"""
import json
import os

CAPTIONS = {
    "P_ID": "商品编码", "P_id": "商品编码", "P_Name": "商品名称", "p_name": "商品名称", "R_Name": "维修项目",
    "dj": "单价", "sl": "数量", "zje": "金额", "ze": "金额", "dzl": "折扣", "P_Unit": "单位", "T_P_Unit": "单位",
    "ch": "串号", "ys": "颜色", "pz": "配置", "PZ": "配置", "gn": "功能", "bz": "备注", "Personnel_Name": "维修人员",
    "Replace_ZT": "更换", "P_tm": "条码",
}
MONEY = {"dj", "zje", "ze"}

KINDS = [
    # kind, caption, company, header variables, money/summary variables, columns1 (col, width), columns2
    ("rkd", "入库单", True,
     ["单号", "日期", "供货商", "联系人", "联系电话", "联系地址", "收货仓库", "经办人", "发票号"],
     ["应付金额", "实付金额", "优惠金额", "欠款金额", "结算方式", "供货商欠款", "预付款扣除", "备注", "操作员"],
     [("P_ID", 24), ("P_Name", 46), ("ch", 32), ("P_Unit", 12), ("dj", 20), ("sl", 16), ("zje", 22), ("bz", 18)], []),
    ("thd", "采购退货单", True,
     ["单号", "日期", "供货商", "联系人", "联系电话", "联系地址", "出货仓库", "经办人", "发票号"],
     ["应收金额", "实收金额", "优惠金额", "欠款金额", "结算方式", "供货商欠款", "备注", "操作员"],
     [("P_ID", 24), ("P_Name", 46), ("ch", 32), ("P_Unit", 12), ("dj", 20), ("sl", 16), ("zje", 22), ("bz", 18)], []),
    ("xsd", "销售单", True,
     ["单号", "日期", "客户", "联系人", "联系电话", "联系地址", "出货仓库", "经办人", "发票号"],
     ["应收金额", "实收金额", "优惠金额", "欠款金额", "结算方式", "客户欠款", "预付款扣除", "备注", "操作员"],
     [("P_ID", 22), ("P_Name", 42), ("ch", 30), ("P_Unit", 12), ("dj", 20), ("sl", 14), ("dzl", 12), ("zje", 22), ("bz", 16)], []),
    ("xsthd", "销售退货单", True,
     ["单号", "日期", "客户", "联系人", "联系电话", "收货仓库", "经办人", "发票号"],
     ["应付金额", "实付金额", "优惠金额", "欠款金额", "结算方式", "客户欠款", "备注", "操作员"],
     [("P_ID", 22), ("P_Name", 42), ("ch", 30), ("P_Unit", 12), ("dj", 20), ("sl", 14), ("dzl", 12), ("zje", 22), ("bz", 16)], []),
    ("xshhd", "销售换货单", True,
     ["单号", "日期", "客户", "联系人", "联系电话", "联系地址", "退回仓库", "换出仓库", "经办人"],
     ["退回总额", "换出总额", "应收金额", "实收金额", "优惠金额", "欠款金额", "结算方式", "预付款扣除", "客户欠款", "备注", "操作员"],
     [("P_ID", 22), ("P_Name", 40), ("ys", 14), ("ch", 30), ("T_P_Unit", 12), ("dj", 18), ("sl", 12), ("dzl", 12), ("zje", 20), ("bz", 10)],
     [("P_ID", 22), ("P_Name", 40), ("ys", 14), ("ch", 30), ("T_P_Unit", 12), ("dj", 18), ("sl", 12), ("dzl", 12), ("zje", 20), ("bz", 10)]),
    ("xsdd", "销售订单", True,
     ["单号", "日期", "客户", "联系人", "联系电话", "联系地址", "出货仓库", "经办人"],
     ["订货金额", "预付订金", "结算方式", "客户欠款", "备注", "操作员"],
     [("P_ID", 24), ("P_Name", 48), ("ys", 16), ("P_Unit", 12), ("dj", 22), ("sl", 16), ("zje", 24), ("bz", 28)], []),
    ("cgdd", "采购订单", True,
     ["单号", "日期", "供货商", "联系人", "联系电话", "联系地址", "收货仓库", "经办人"],
     ["订货金额", "预付订金", "结算方式", "供货商欠款", "备注", "操作员"],
     [("P_ID", 24), ("P_Name", 48), ("ys", 16), ("P_Unit", 12), ("dj", 22), ("sl", 16), ("zje", 24), ("bz", 28)], []),
    ("dbd", "调拔单", True, ["单号", "日期", "发货仓库", "收货仓库", "经办人"], ["备注", "操作员"],
     [("P_ID", 24), ("P_Name", 46), ("ch", 32), ("P_Unit", 12), ("dj", 20), ("sl", 16), ("zje", 22), ("bz", 18)], []),
    ("bsd", "报损单", True, ["单号", "日期", "报损仓库", "经办人"], ["备注", "操作员"],
     [("P_ID", 24), ("P_Name", 46), ("ch", 32), ("P_Unit", 12), ("dj", 20), ("sl", 16), ("zje", 22), ("bz", 18)], []),
    ("byd", "报溢单", True, ["单号", "日期", "报溢仓库", "经办人"], ["备注", "操作员"],
     [("P_ID", 24), ("P_Name", 46), ("ch", 32), ("P_Unit", 12), ("dj", 20), ("sl", 16), ("zje", 22), ("bz", 18)], []),
    ("wxd", "维修单", True,
     ["单号", "日期", "客户", "联系人", "联系电话", "车牌号码", "品牌车型", "交车日期", "经办人"],
     ["其它费用", "费用小写", "费用大写", "实收小写", "实收大写", "优惠金额", "欠款金额", "结算方式", "备注", "操作员"],
     [("P_ID", 26), ("P_Name", 60), ("P_Unit", 14), ("dj", 24), ("sl", 18), ("zje", 24), ("bz", 24)],
     [("P_ID", 26), ("R_Name", 54), ("Personnel_Name", 20), ("dj", 24), ("sl", 18), ("ze", 24), ("bz", 24)]),
    ("gjd", "估价单", True,
     ["单号", "日期", "客户", "联系人", "联系电话", "车牌号码", "品牌车型", "经办人", "故障问题"],
     ["其它费用", "费用小写", "费用大写", "备注"],
     [("P_ID", 26), ("P_Name", 60), ("P_Unit", 14), ("dj", 24), ("sl", 18), ("zje", 24), ("bz", 24)],
     [("P_ID", 26), ("R_Name", 74), ("dj", 24), ("sl", 18), ("ze", 24), ("bz", 24)]),
    ("skd", "收款单", False, ["单号", "日期", "收款日期", "付款单位", "收款单位"],
     ["金额小写", "金额大写", "结算方式", "经办人", "附加内容", "操作员"], [], []),
    ("fkd", "付款单", False, ["单号", "日期", "付款单位", "收款单位"],
     ["金额小写", "金额大写", "结算方式", "经办人", "附加内容", "操作员"], [], []),
    ("khjh", "客户借货单", True,
     ["单号", "日期", "客户", "联系人", "联系电话", "联系地址", "仓库名称", "经办人"], ["备注", "操作员"],
     [("P_id", 26), ("p_name", 52), ("ys", 16), ("ch", 34), ("P_Unit", 14), ("sl", 18), ("bz", 30)], []),
]

COMPANY = ["单位名称", "单位地址", "邮政编码", "单位联系电话", "传真号码", "网址"]
WIDTH = 190.0


class Names:
    def __init__(self):
        self.n = {}

    def __call__(self, stem):
        self.n[stem] = self.n.get(stem, 0) + 1
        return "%s%d" % (stem, self.n[stem])


def text(names, x, y, w, h, t, size=10, bold=False, align="left", frame=False):
    return {"kind": "text", "name": names("Memo"), "x": x, "y": y, "w": w, "h": h, "text": t,
            "size": size, "bold": bold, "align": align, "frame": frame, "lineWidth": 0.2}


def grid(names, items, y0, cols=3, row_h=6.0):
    objs = []
    w = WIDTH / cols
    for i, v in enumerate(items):
        r, c = divmod(i, cols)
        # texts already built as "label：[var]" or a bare token such as [供货商欠款]
        objs.append(text(names, round(c * w, 2), y0 + r * row_h, round(w, 2), row_h, v))
    rows = (len(items) + cols - 1) // cols
    return objs, y0 + rows * row_h


def label(v):
    # Variables whose values carry their own caption print bare.
    if v in ("供货商欠款", "客户欠款", "预付款扣除"):
        return "[%s]" % v
    if v in ("应收金额", "实收金额") and KIND_NOW == "xshhd":
        return "[%s]" % v
    return "%s：[%s]" % (v, v)


def columns(names, cols, dataset):
    head, data = [], []
    x = 0.0
    total = sum(w for _, w in cols)
    scale = WIDTH / total
    for c, w in cols:
        w = round(w * scale, 2)
        head.append(text(names, round(x, 2), 0, w, 7, CAPTIONS.get(c, c), size=9, bold=True, align="center", frame=True))
        fmt = "|0.00" if c in MONEY else ""
        al = "right" if c in MONEY or c in ("sl", "dzl") else "left"
        data.append(text(names, round(x, 2), 0, w, 7, "[%s.%s%s]" % (dataset, c, fmt), size=9, align=al, frame=True))
        x += w
    return head, data


def build(kind, caption, company, header, summary, cols1, cols2):
    global KIND_NOW
    KIND_NOW = kind
    names = Names()
    bands = []
    title = []
    y = 0.0
    if company:
        title.append({"kind": "picture", "name": "Picture1", "x": 0, "y": 0, "w": 20, "h": 16, "text": "Picture1",
                      "lineWidth": 0.2})
        title.append(text(names, 0, 0, WIDTH, 8, "[单位名称]", size=14, bold=True, align="center"))
        y = 8.0
    title.append(text(names, 0, y, WIDTH, 10, caption, size=18, bold=True, align="center"))
    y += 12.0
    objs, y = grid(names, [label(v) for v in header], y)
    title += objs
    bands.append({"type": "title", "height": round(y + 2, 2), "objects": title})
    if cols1:
        head, data = columns(names, cols1, "RMDBDataSet1")
        bands.append({"type": "columnHeader", "height": 7, "objects": head})
        bands.append({"type": "masterData", "height": 7, "objects": data})
        foot = [text(names, 0, 0, WIDTH * 0.6, 7, "合计", bold=True, frame=True),
                text(names, WIDTH * 0.6, 0, WIDTH * 0.4, 7, "[SUM(RMDBDataSet1.%s)|0.00]" % (
                    "zje" if any(c == "zje" for c, _ in cols1) else "sl"), align="right", bold=True, frame=True)]
        fh = 7.0
        if cols2:
            foot.append(text(names, 0, 9, WIDTH, 6, "维修项目" if kind in ("wxd", "gjd") else "换出商品", bold=True))
            head2, data2 = columns(names, cols2, "RMDBDataSet2")
            for o in head2:
                o["y"] = 15
            foot += head2
            fh = 22.0
            bands.append({"type": "dataFooter", "height": fh, "objects": foot})
            bands.append({"type": "detailData", "height": 7, "objects": data2})
        else:
            bands.append({"type": "dataFooter", "height": fh, "objects": foot})
    sobjs, sy = grid(names, [label(v) for v in summary], 2.0)
    bands.append({"type": "summary", "height": round(sy + 2, 2), "objects": sobjs})
    bands.append({"type": "pageFooter", "height": 8, "objects": [
        text(names, 0, 2, WIDTH / 2, 6, "打印时间：[DATE] [TIME]", size=8),
        text(names, WIDTH / 2, 2, WIDTH / 2, 6, "第[PAGE]页 共[PAGES]页", size=8, align="right")]})
    variables = header + [v for v in summary if v not in header]
    if company:
        variables += COMPANY
    return {"format": "QuTovu report", "version": 1, "kind": kind,
            "page": {"width": 210, "height": 297, "left": 10, "top": 10, "right": 10, "bottom": 10},
            "variables": [{"name": v, "default": ""} for v in variables],
            "bands": bands}


KIND_NOW = ""

if __name__ == "__main__":
    os.makedirs("report", exist_ok=True)
    for k in KINDS:
        with open(os.path.join("report", k[0] + ".rmf"), "w", encoding="utf-8") as f:
            json.dump(build(*k), f, ensure_ascii=False, indent=1)
            f.write("\n")
