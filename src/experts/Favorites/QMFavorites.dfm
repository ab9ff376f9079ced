object FormFavor: TFormFavor
  Left = 260
  Top = 150
  BorderStyle = bsDialog
  Caption = 'Favorties Manager Configuration'
  ClientHeight = 399
  ClientWidth = 495
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object lblFavorites: TLabel
    Left = 8
    Top = 8
    Width = 72
    Height = 13
    Caption = 'Favorites Tree:'
  end
  object tvFavorites: TTreeView
    Left = 8
    Top = 24
    Width = 385
    Height = 337
    HideSelection = False
    Indent = 19
    SortType = stBoth
    TabOrder = 0
    OnChange = tvFavoritesChange
    OnCompare = tvFavoritesCompare
    OnDeletion = tvFavoritesDeletion
    OnDragDrop = tvFavoritesDragDrop
    OnDragOver = tvFavoritesDragOver
    OnEdited = tvFavoritesEdited
    OnEditing = tvFavoritesEditing
    OnEndDrag = tvFavoritesEndDrag
    OnMouseDown = tvFavoritesMouseDown
    OnStartDrag = tvFavoritesStartDrag
  end
  object lblItemName: TLabel
    Left = 8
    Top = 372
    Width = 385
    Height = 13
    AutoSize = False
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object btnClose: TButton
    Left = 408
    Top = 24
    Width = 75
    Height = 25
    Caption = 'Close'
    ModalResult = 1
    TabOrder = 1
    OnClick = ActionOKExecute
  end
  object btnDelete: TButton
    Left = 408
    Top = 56
    Width = 75
    Height = 25
    Action = ActionDelete
    TabOrder = 2
  end
  object btnRename: TButton
    Left = 408
    Top = 88
    Width = 75
    Height = 25
    Action = ActionRename
    TabOrder = 3
  end
  object alFavorites: TActionList
    object ActionDelete: TAction
      Caption = 'Delete'
      OnExecute = ActionDeleteExecute
      OnUpdate = OnUpdate
    end
    object ActionRename: TAction
      Caption = 'Rename'
      OnExecute = ActionRenameExecute
      OnUpdate = OnUpdate
    end
  end
end
