// The shared UI kit: every component takes `className` (merged last) and forwards its ref.
export { cn } from "./cn";
export { Button, buttonVariants, type ButtonProps } from "./button";
export { Modal, type ModalProps, type ModalSize } from "./modal";
export { Select, SelectTrigger, SelectValue, SelectContent, SelectItem } from "./select";
export { Tooltip, TooltipTrigger, TooltipContent, TooltipProvider } from "./tooltip";
export { Checkbox, type CheckboxProps } from "./checkbox";
export { Switch } from "./switch";
export { Input } from "./input";
export { TextArea } from "./text-area";
export { SelectInput, type SelectInputProps } from "./select-input";
export { InputField, type InputFieldProps } from "./input-field";
export { Badge, badgeVariants, type BadgeProps } from "./badge";
export { ScrollArea, ScrollBar } from "./scroll-area";
export { PlusIcon } from "./plus-icon";
export type { IconProps } from "./stroke-icon";
export { Spinner } from "./spinner";
